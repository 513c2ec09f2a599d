# Tests that run under Wine: the portable unit tests cross-built, the Windows
# unit tests that drive real windows in their own process, and the end-to-end
# tests that drive tarven.exe on a private display. One Wine run (prefix,
# display, web server) is prepared per ctest run by the "wine" fixture.

string(REGEX MATCH ":([0-9]+)$" _port_match "${TARVEN_WEB_HOST}")
set(TARVEN_WEB_PORT ${CMAKE_MATCH_1})
if(NOT TARVEN_WEB_PORT)
  message(FATAL_ERROR "TARVEN_WEB_HOST must name a loopback host with a port for the tests")
endif()

set(WINE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/wine)

# The inspector: finds the program's windows, keeps Wine alive, shows pictures.
add_executable(tarven-inspect probe/probe_win.cpp)
target_link_libraries(tarven-inspect PRIVATE tarven_tools user32 gdi32 version)
tarven_warnings(tarven-inspect)

add_test(NAME wine_setup COMMAND ${WINE_DIR}/setup.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}
         ${TARVEN_WEB_PORT} $<TARGET_FILE:tarven-inspect>)
add_test(NAME wine_teardown COMMAND ${WINE_DIR}/teardown.sh ${CMAKE_BINARY_DIR})
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_teardown PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# Every test below runs through guard.sh, which keeps the test's output away
# from ctest's pipe and enforces the test's own limit: a few times its usual
# duration on an idle machine, scaled by the load per core on a busy one (up
# to 5 times). ctest's own timeout is only a backstop past the largest scale.
function(tarven_wine_test name limit)
  math(EXPR backstop "${limit} * 5 + 30")
  add_test(NAME ${name} COMMAND ${WINE_DIR}/guard.sh ${CMAKE_BINARY_DIR} ${limit} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL ON TIMEOUT ${backstop})
endfunction()

tarven_wine_test(unit_tests_wine 60 wine $<TARGET_FILE:tarven_unit_tests>)

# Windows unit tests: real windows and the real registry in the test process.
file(GLOB WIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win/*_test.cpp)
if(WIN_TEST_SOURCES)
  add_executable(tarven_win_tests ${WIN_TEST_SOURCES} ${TARVEN_RESOURCE_FILES})
  target_include_directories(tarven_win_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${TARVEN_RC_INCLUDES})
  target_link_libraries(tarven_win_tests PRIVATE tarven_win tarven_tools gtest gtest_main psapi)
  tarven_warnings(tarven_win_tests)
  target_precompile_headers(tarven_win_tests PRIVATE <windows.h> ${TARVEN_TEST_PCH})
  # Test doubles of COM interfaces, which have no virtual destructors by design.
  target_compile_options(tarven_win_tests PRIVATE -Wno-non-virtual-dtor)
  # Source files the tests read (the help page), through Wine's drive for the root.
  target_compile_definitions(tarven_win_tests PRIVATE TARVEN_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}")
  tarven_wine_test(win_tests_wine 120 wine $<TARGET_FILE:tarven_win_tests>)
endif()

# The program as tarven.exe, with a reporter of its own counters linked in, for
# the soak test. Its length comes from TARVEN_SOAK_SECONDS when configuring (60
# by default; 1800 for the half-hour run), and the test's limit with it.
add_executable(tarven-soak WIN32 ${PROJECT_SOURCE_DIR}/app/entry_win.cpp soak/soak_report_win.cpp
               ${TARVEN_RESOURCE_FILES})
target_include_directories(tarven-soak PRIVATE ${TARVEN_RC_INCLUDES})
target_link_libraries(tarven-soak PRIVATE tarven_win psapi)
tarven_warnings(tarven-soak)
set(TARVEN_SOAK_SECONDS 60)
if(DEFINED ENV{TARVEN_SOAK_SECONDS})
  set(TARVEN_SOAK_SECONDS $ENV{TARVEN_SOAK_SECONDS})
endif()

# End-to-end: the real tarven.exe driven with xdotool, one test per file. A
# file may name its own limit in a line "# limit: SECONDS"; the default fits
# a file of a few tests. The soak's limit follows its length.
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_*.py)
foreach(test_file ${E2E_TESTS})
  get_filename_component(name ${test_file} NAME_WE)
  file(STRINGS ${test_file} limit_line REGEX "^# limit: [0-9]+$" LIMIT_COUNT 1)
  if(limit_line)
    string(REGEX REPLACE "^# limit: " "" limit "${limit_line}")
  else()
    set(limit 120)
  endif()
  if(name STREQUAL "test_soak")
    math(EXPR limit "${TARVEN_SOAK_SECONDS} + 120")
  endif()
  tarven_wine_test(e2e_${name} ${limit} python3 -m unittest -v ${name})
  set_tests_properties(e2e_${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/e2e
    ENVIRONMENT "TARVEN_BUILD_DIR=${CMAKE_BINARY_DIR};TARVEN_EXE=$<TARGET_FILE:tarven>;TARVEN_INSPECT=$<TARGET_FILE:tarven-inspect>;TARVEN_COMPOSE=$<TARGET_FILE:tarven-compose>;TARVEN_DETECT=$<TARGET_FILE:tarven-detect>;TARVEN_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVEN_SOAK_EXE=$<TARGET_FILE:tarven-soak>;TARVEN_SOAK_SECONDS=${TARVEN_SOAK_SECONDS}")
endforeach()
