# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# How the build turns the translations into data inside the program
# (docs/languages.md): xgettext lists the texts the sources mark, msgcmp and
# msgfmt check each PO file against that list and compile it, and
# embed_translations.py writes the compiled catalogs as a C++ source. Paths
# are given relative to the project, so that the messages name the files as
# the repository does.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QUARNEL_XGETTEXT xgettext REQUIRED)
find_program(QUARNEL_MSGINIT msginit REQUIRED)
find_program(QUARNEL_MSGCMP msgcmp REQUIRED)
find_program(QUARNEL_MSGFMT msgfmt REQUIRED)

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
# name with its namespace. The compiled files go to a folder named as CPP.
function(quarnel_embed_translations cpp)
  cmake_parse_arguments(ARG "" "TEMPLATE;FUNCTION" "PO" ${ARGN})
  set(script "${PROJECT_SOURCE_DIR}/cmake/embed_translations.py")
  get_filename_component(dir ${cpp} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${dir})
  # The template's texts as their own English translations, for the
  # generator to read as it reads the others.
  add_custom_command(OUTPUT ${dir}/english.mo
    COMMAND ${QUARNEL_MSGINIT} --no-translator --locale=en --input=${ARG_TEMPLATE} --output-file=${dir}/english.po
    COMMAND ${QUARNEL_MSGFMT} --output-file=${dir}/english.mo ${dir}/english.po
    DEPENDS ${ARG_TEMPLATE}
    VERBATIM)
  set(compiled ${dir}/english.mo)
  foreach(po IN LISTS ARG_PO)
    get_filename_component(code ${po} NAME_WE)
    add_custom_command(OUTPUT ${dir}/${code}.mo
      COMMAND ${QUARNEL_MSGCMP} ${po} ${ARG_TEMPLATE}
      COMMAND ${QUARNEL_MSGFMT} --check --check-format --statistics --output-file=${dir}/${code}.mo ${po}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      DEPENDS ${PROJECT_SOURCE_DIR}/${po} ${ARG_TEMPLATE}
      COMMENT "Checking ${po}"
      VERBATIM)
    list(APPEND compiled ${dir}/${code}.mo)
  endforeach()
  add_custom_command(OUTPUT ${cpp}
    COMMAND Python3::Interpreter ${script} --english ${dir}/english.mo --output ${cpp} --function ${ARG_FUNCTION}
            ${ARG_PO}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${script} ${compiled}
    COMMENT "Embedding the translations"
    VERBATIM)
endfunction()
