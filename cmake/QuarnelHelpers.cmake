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

# quarnel_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable per module; CTest learns every case by discovery.
function(quarnel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUARNEL_SHARED_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data"
    QUARNEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUARNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# quarnel_set_load_config(TARGET): gives a Windows program the PE
# load-configuration directory that its `_load_config_used` describes
# (platform/win32_dll_search.cpp). GNU ld links the structure but leaves the
# directory empty, so the link writes a map and set_load_config.py points the
# directory at the structure afterwards; it keeps the link's timestamp.
function(quarnel_set_load_config target)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  target_link_options(${target} PRIVATE "LINKER:-Map=${map}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/set_load_config.py" "$<TARGET_FILE:${target}>" "${map}"
    BYPRODUCTS "${map}"
    VERBATIM)
endfunction()
