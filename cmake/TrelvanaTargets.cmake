# Helpers shared by every folder: warnings on our own targets, one test per unit.
include(GoogleTest)

set(TRELVANA_WARNINGS -Wall -Wextra -Wpedantic -Werror)

# trelvana_library(name SOURCES ... [LIBS ...]): a static library of one folder.
function(trelvana_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# trelvana_qt_library(name SOURCES ... [LIBS ...]): a static library that uses Qt.
function(trelvana_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  trelvana_library(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# trelvana_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...]): one GoogleTest program.
function(trelvana_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "unit;${ARG_LABELS}" ENVIRONMENT "${ARG_ENV}")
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
  set_tests_properties(${name} PROPERTIES LABELS "widget" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
