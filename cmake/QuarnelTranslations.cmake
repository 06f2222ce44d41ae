# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# How the build turns the translations into data inside the program
# (docs/languages.md): xgettext lists the texts the sources mark, and
# embed_translations.py checks each PO file against that list and writes the
# catalogs as a C++ source. Paths are given relative to the project, so that
# the messages name the files as the repository does.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QUARNEL_XGETTEXT xgettext REQUIRED)

# quarnel_list_marked_texts(POT SOURCES file...): the template of the texts
# that the sources (relative to the project) mark with N_ and NP_.
function(quarnel_list_marked_texts pot)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE depends)
  add_custom_command(OUTPUT ${pot}
    COMMAND ${QUARNEL_XGETTEXT} --language=C++ --from-code=UTF-8 --force-po --package-name=Quarnel
            --add-comments=Translators: --keyword --keyword=N_ --keyword=NP_:1,2 --output=${pot} ${ARG_SOURCES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${depends}
    COMMENT "Listing the texts to translate"
    VERBATIM)
endfunction()

# quarnel_embed_translations(CPP TEMPLATE pot FUNCTION name PO file...): the
# catalogs of the PO files (relative to the project), checked against the
# template, as a source that defines `std::span<const Catalog> name()`, the
# name with its namespace.
function(quarnel_embed_translations cpp)
  cmake_parse_arguments(ARG "" "TEMPLATE;FUNCTION" "PO" ${ARGN})
  set(script "${PROJECT_SOURCE_DIR}/cmake/embed_translations.py")
  list(TRANSFORM ARG_PO PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE depends)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Python3::Interpreter ${script} --template ${ARG_TEMPLATE} --output ${cpp} --function ${ARG_FUNCTION}
            ${ARG_PO}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${script} ${ARG_TEMPLATE} ${depends}
    COMMENT "Checking the translations and embedding them"
    VERBATIM)
endfunction()
