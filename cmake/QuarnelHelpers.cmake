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
    QUARNEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUARNEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
