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
  set_tests_properties(cups_scheduler_start PROPERTIES FIXTURES_SETUP "vargo_cups;vargo_pg_cups" TIMEOUT 120)
  add_test(NAME cups_scheduler_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/cups-test-scheduler stop ${VARGO_CUPS_TEST_DIR})
  set_tests_properties(cups_scheduler_stop PROPERTIES FIXTURES_CLEANUP "vargo_cups;vargo_pg_cups" TIMEOUT 120)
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

# ---- Server tests on a throwaway PostgreSQL cluster ---------------------------
# scripts/pg-test-cluster runs a cluster with its data and socket in
# VARGO_PG_TEST_DIR (a short folder under /tmp, one per build tree); the port
# only names the socket there. The CTest fixture "vargo_pg" starts it before
# the first test that needs it and stops and removes it after the last, also
# when tests fail. Tests reach it through VARGO_TEST_PG, a libpq URI of the
# superuser on the cluster's postgres database (tests/support/pg_test.h).
set(VARGO_PG_TEST_DIR "/tmp/vargo-pg-${_vargo_build_hash}" CACHE PATH
    "Folder of the server tests' throwaway PostgreSQL cluster")
string(SUBSTRING "${_vargo_build_hash}" 0 4 _vargo_pg_port_hex)
math(EXPR _vargo_pg_port "20000 + 0x${_vargo_pg_port_hex} % 20000")
set(VARGO_PG_TEST_PORT "${_vargo_pg_port}" CACHE STRING
    "Port number naming the throwaway cluster's socket")
set(VARGO_PG_TEST_URI
    "postgresql:///postgres?host=${VARGO_PG_TEST_DIR}&port=${VARGO_PG_TEST_PORT}&user=postgres")

function(vargo_pg_fixture)
  get_property(done GLOBAL PROPERTY VARGO_PG_FIXTURE_DEFINED)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY VARGO_PG_FIXTURE_DEFINED TRUE)
  add_test(NAME pg_cluster_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-test-cluster start ${VARGO_PG_TEST_DIR} ${VARGO_PG_TEST_PORT})
  set_tests_properties(pg_cluster_start PROPERTIES FIXTURES_SETUP "vargo_pg;vargo_pg_cups" TIMEOUT 180)
  add_test(NAME pg_cluster_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-test-cluster stop ${VARGO_PG_TEST_DIR})
  set_tests_properties(pg_cluster_stop PROPERTIES FIXTURES_CLEANUP "vargo_pg;vargo_pg_cups" TIMEOUT 180)
endfunction()

# vargo_pg_test(NAME [GUI] [CUPS] SOURCES... LIBS ...): a GoogleTest
# executable whose tests run on the throwaway cluster (VARGO_TEST_PG in their
# environment; CUPS: also on the private CUPS scheduler). The test mains set
# QT_QPA_PLATFORM themselves, and a test needing both servers requires the
# one fixture vargo_pg_cups that both set up: gtest_discover_tests cannot
# pass a list in a test property.
function(vargo_pg_test name)
  cmake_parse_arguments(T "GUI;CUPS" "" "SOURCES;LIBS" ${ARGN})
  vargo_pg_fixture()
  set(fixtures vargo_pg)
  if(T_CUPS)
    vargo_cups_fixture()
    set(fixtures vargo_pg_cups)
  endif()
  if(T_GUI)
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest PostgreSQL::PostgreSQL)
  else()
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/gtest_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Core GTest::gtest PostgreSQL::PostgreSQL)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE VARGO_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}"
                                             VARGO_CUPS_TEST_DIR_DEFAULT="${VARGO_CUPS_TEST_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "VARGO_TEST_PG=${VARGO_PG_TEST_URI}" FIXTURES_REQUIRED ${fixtures}
    DISCOVERY_TIMEOUT 60)
endfunction()
