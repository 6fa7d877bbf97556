# Helpers shared by every module's CMakeLists.txt.

# vargo_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with
# ctest. Qt GUI tests run on the offscreen platform so they need no display;
# every test finds the source tree in the environment variable VARGO_SOURCE_DIR.
function(vargo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE VARGO_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vargo_bench(NAME SOURCES... LIBS ...): a Google Benchmark executable (not run by ctest).
function(vargo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vargo_gui_test(NAME SOURCES... LIBS ...): like vargo_test, with a main that
# creates a QApplication first (for widget and QTest-driven tests).
function(vargo_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest)
  target_compile_definitions(${name} PRIVATE VARGO_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# ---- Printing tests on a private CUPS scheduler -------------------------------
# scripts/cups-test-scheduler runs cupsd with its configuration, spool and
# socket in VARGO_CUPS_TEST_DIR (a short folder under /tmp, one per build
# tree). The CTest fixture "vargo_cups" starts it before the first test that
# needs it and stops it after the last, also when tests fail.
string(MD5 _vargo_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_vargo_build_hash}" 0 10 _vargo_build_hash)
set(VARGO_CUPS_TEST_DIR "/tmp/vargo-cups-${_vargo_build_hash}" CACHE PATH
    "Folder of the printing tests' private CUPS scheduler")

function(vargo_cups_fixture)
  get_property(done GLOBAL PROPERTY VARGO_CUPS_FIXTURE_DEFINED)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY VARGO_CUPS_FIXTURE_DEFINED TRUE)
  add_test(NAME cups_scheduler_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/cups-test-scheduler start ${VARGO_CUPS_TEST_DIR})
  set_tests_properties(cups_scheduler_start PROPERTIES FIXTURES_SETUP vargo_cups TIMEOUT 120)
  add_test(NAME cups_scheduler_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/cups-test-scheduler stop ${VARGO_CUPS_TEST_DIR})
  set_tests_properties(cups_scheduler_stop PROPERTIES FIXTURES_CLEANUP vargo_cups TIMEOUT 120)
endfunction()

# vargo_cups_test(NAME [GUI] SOURCES... LIBS ...): a GoogleTest executable
# whose tests print on the private scheduler (tests/support/cups_test.h).
function(vargo_cups_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  vargo_cups_fixture()
  if(T_GUI)
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest)
  else()
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Core GTest::gtest)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE VARGO_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}"
                                             VARGO_CUPS_TEST_DIR_DEFAULT="${VARGO_CUPS_TEST_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED vargo_cups
    DISCOVERY_TIMEOUT 60)
endfunction()
