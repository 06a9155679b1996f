# SPDX-License-Identifier: GPL-3.0-or-later
# Without BUNDLE_TESTS both helpers add nothing: a lean build needs neither
# GoogleTest nor Qt Test, and ctest then finds no test.

# bundle_add_gtest(NAME name SOURCES ... [LIBS ...] [QT])
# A GoogleTest suite registered with CTest. QT suites get a QApplication
# (offscreen) from the shared test main; the others use gtest_main.
function(bundle_add_gtest)
  if(NOT BUNDLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE bundle_qt_gtest_main ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_NAME}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# bundle_add_smoke_test(NAME name SCRIPT path ARGS ...)
# A shell script that starts a real program under Xvfb.
function(bundle_add_smoke_test)
  if(NOT BUNDLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;SCRIPT" "ARGS" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES LABELS smoke TIMEOUT 120 RUN_SERIAL TRUE)
endfunction()
