# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# quarnel_sources(OUT dir): the .cpp files of a folder that belong to this
# platform. Files prefixed win32_ build only for Windows, posix_ only elsewhere.
function(quarnel_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(picked "")
  foreach(f IN LISTS all)
    get_filename_component(n "${f}" NAME)
    if(n MATCHES "^win32_" AND NOT WIN32)
      continue()
    endif()
    if(n MATCHES "^posix_" AND WIN32)
      continue()
    endif()
    list(APPEND picked "${f}")
  endforeach()
  set(${out} "${picked}" PARENT_SCOPE)
endfunction()

# What every test executable compiles with. The precompiled header below is
# built with the same, so that each test may take it.
#
# The tests' own sources are not optimized: what they test, the libraries,
# is built as the program is, while optimizing GoogleTest's and GoogleMock's
# expanded macros and matchers took half the build's time and made no test
# faster that matters.
function(quarnel_test_settings target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QUARNEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUARNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# quarnel_add_test_pch(): GoogleTest's and GoogleMock's headers, and the
# standard headers most tests include, compiled once for all the test
# executables instead of once in each of their sources. Where a compiler
# cannot take it, CMAKE_DISABLE_PRECOMPILE_HEADERS turns it off and every
# source includes its headers as it names them.
function(quarnel_add_test_pch)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quarnel_test_pch.cpp "// The precompiled header's own source.\n")
  add_library(quarnel_test_pch OBJECT ${CMAKE_CURRENT_BINARY_DIR}/quarnel_test_pch.cpp)
  quarnel_test_settings(quarnel_test_pch)
  target_precompile_headers(quarnel_test_pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <optional> <set> <string>
    <string_view> <vector>)
endfunction()

# quarnel_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable per module; CTest learns every case by discovery.
function(quarnel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  quarnel_test_settings(${name})
  if(TARGET quarnel_test_pch)
    target_precompile_headers(${name} REUSE_FROM quarnel_test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# quarnel_set_load_config(TARGET): gives a Windows program the PE
# load-configuration directory that its `_load_config_used` describes
# (platform/win32_dll_search.cpp). GNU ld links the structure but leaves the
# directory empty, so the link writes a map and set_load_config.py points the
# directory at the structure afterwards; it keeps the link's timestamp. The
# map lies beside the program, where tests/pe/check_exe.py reads it too.
# The step needs a Python with pefile: Debian's python3-pefile is in
# /usr/bin/python3, which a python3 of pyenv or a venv earlier on PATH lacks.
function(quarnel_set_load_config target)
  if(NOT QUARNEL_PEFILE_PYTHON)
    find_program(QUARNEL_PATH_PYTHON3 python3)
    foreach(python IN ITEMS "${QUARNEL_PATH_PYTHON3}" /usr/bin/python3)
      execute_process(COMMAND "${python}" -c "import pefile" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
      if(status EQUAL 0)
        set(QUARNEL_PEFILE_PYTHON "${python}" CACHE FILEPATH "A Python 3 that has pefile (python3-pefile)")
        break()
      endif()
    endforeach()
    if(NOT QUARNEL_PEFILE_PYTHON)
      message(FATAL_ERROR "No python3 with pefile, which the load-configuration step needs: "
                          "install Debian's python3-pefile (bash scripts/install-deps.sh all)")
    endif()
  endif()
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT dir)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT name)
    set(name "${target}")
  endif()
  set(map "${dir}/${name}.map")
  target_link_options(${target} PRIVATE "LINKER:-Map=${map}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${QUARNEL_PEFILE_PYTHON}" "${PROJECT_SOURCE_DIR}/cmake/set_load_config.py" "$<TARGET_FILE:${target}>" "${map}"
    BYPRODUCTS "${map}"
    VERBATIM)
endfunction()

# quarnel_delay_import(NAME DEF): an interface target NAME that links the
# delay-import library of the DLL and the functions that DEF names, in place
# of the DLL's own import library. GNU ld has no --delayload; dlltool writes
# such a library (its calls go through mingw-w64's __delayLoadHelper2, which
# loads the DLL by name at the first call). It depends on nothing but DEF,
# so it is written when CMake configures, under a name of its own, since
# dlltool names its symbols after the path it is given.
function(quarnel_delay_import name def)
  cmake_path(ABSOLUTE_PATH def BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  set(dir "${CMAKE_BINARY_DIR}/delay-import")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND "${CMAKE_DLLTOOL}" --deterministic-libraries --input-def "${def}" --output-delaylib "lib${name}.a"
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dlltool cannot write the delay-import library of ${def}: ${error}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "${dir}/lib${name}.a")
endfunction()
