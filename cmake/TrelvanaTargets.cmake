# Helpers shared by every folder: warnings on our own targets, one test per unit.
include(GoogleTest)

set(TRELVANA_WARNINGS -Wall -Wextra -Wpedantic -Werror)

# trelvana_include_root(name): gives a library an include root of its own, holding only its own
# folder (a link in the build tree, <root>/<folder> -> the source folder), so that a target sees
# the headers of itself and of the libraries it links, and an undeclared include fails to build.
function(trelvana_include_root name)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# trelvana_library(name SOURCES ... [LIBS ...]): a static library of one folder.
function(trelvana_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  trelvana_include_root(${name})
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# trelvana_qt_library(name SOURCES ... [LIBS ...]): a static library that uses Qt.
function(trelvana_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  trelvana_library(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# trelvana_test(name SOURCES ... [LIBS ...]): one GoogleTest program, labelled "unit".
function(trelvana_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A hung test fails after a minute rather than holding the suite.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit TIMEOUT 60)
endfunction()

# trelvana_qt_test(name SOURCES ... [LIBS ...]): one Qt Test program, run offscreen.
function(trelvana_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "widget" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                           TIMEOUT 120)
endfunction()
