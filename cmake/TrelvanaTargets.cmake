# Helpers shared by every folder: warnings on our own targets, one test per unit.
include(GoogleTest)

set(TRELVANA_WARNINGS -Wall -Wextra -Wpedantic -Werror)

# Precompiled headers, with GCC and Clang: the Qt widget headers and GoogleTest are most of
# what each of those targets compiles, so one donor target of each kind makes them once per
# build tree and the others reuse it. A header that no longer fits is parsed as text by GCC and
# refused by Clang: never a wrong build.
option(TRELVANA_PCH "Precompiled headers for the Qt and GoogleTest targets" ON)
set(trelvana_pch_qt <QApplication> <QCheckBox> <QElapsedTimer> <QKeyEvent> <QLineEdit> <QMenu>
    <QObject> <QPushButton> <QString> <QTableView> <QTimer> <QWidget>)
set(trelvana_pch_headers_qt ${trelvana_pch_qt})
set(trelvana_pch_libs_qt Qt6::Widgets)
set(trelvana_pch_headers_qt_test ${trelvana_pch_qt} <QSignalSpy> <QTest>)
set(trelvana_pch_libs_qt_test Qt6::Widgets Qt6::Network Qt6::Test)
set(trelvana_pch_headers_gtest <gmock/gmock.h> <gtest/gtest.h>)
set(trelvana_pch_libs_gtest GTest::gtest GTest::gmock)

# trelvana_use_pch(target kind): `target` reuses the precompiled headers of `kind`, made by a
# donor target (created on first use). Qt Test defines the folder of its tests, so their donor
# is one per folder.
function(trelvana_use_pch target kind)
  if(NOT TRELVANA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  set(donor trelvana_pch_${kind})
  if(kind STREQUAL "qt_test")
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(donor ${donor}_${folder})
  endif()
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
    file(WRITE ${source} "// The donor of the ${kind} precompiled headers.\n")
    add_library(${donor} STATIC ${source})
    target_compile_options(${donor} PRIVATE ${TRELVANA_WARNINGS})
    target_link_libraries(${donor} PUBLIC ${trelvana_pch_libs_${kind}})
    target_precompile_headers(${donor} PRIVATE ${trelvana_pch_headers_${kind}})
    # A header is reused only where it was made with the same code model; Qt asks for -fPIC.
    target_compile_options(${donor} PRIVATE -fPIC)
  endif()
  target_link_libraries(${target} PRIVATE ${trelvana_pch_libs_${kind}})
  target_compile_options(${target} PRIVATE -fPIC)
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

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
  if("Qt6::Widgets" IN_LIST ARG_LIBS)
    trelvana_use_pch(${name} qt)
  endif()
endfunction()

# trelvana_test(name SOURCES ... [LIBS ...]): one GoogleTest program, labelled "unit".
function(trelvana_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TRELVANA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  trelvana_use_pch(${name} gtest)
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
  trelvana_use_pch(${name} qt_test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "widget" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                           TIMEOUT 120)
endfunction()
