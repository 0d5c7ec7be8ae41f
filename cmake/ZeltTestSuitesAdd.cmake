# Run by CTest before the tests (see zelt_tests): lists the GoogleTest cases
# of one test program and writes a CTest entry for each of its suites, which
# runs the program once for the whole suite. A program start (Qt, its
# platform plugin, the test database's connections) is paid once per suite,
# not once per test; GoogleTest's own output names every test that failed.
#
# Input: TEST_EXECUTABLE, CTEST_FILE, TEST_PROPERTIES (a list of property/value
# pairs for every entry), SUITE_SECONDS (tests/suite-seconds.txt: the seconds
# each entry took in a measured run, `scripts/test-times --costs`).
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${TEST_EXECUTABLE} (${result}):\n${output}")
endif()

string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites)
foreach(line IN LISTS lines)
  # A suite line is "Suite." or "Prefix/Suite/0.  # TypeParam = ..."; test
  # lines are indented.
  if(line MATCHES "^[^ ]" AND NOT line MATCHES "^Running main")
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

# Until CTest has timed a run of its own (a fresh clone: CI, a new machine),
# it starts the entries that took longest in the measured run first, so that
# a long journey does not start last and run alone on an idle machine; an
# entry not measured yet counts a second per test.
if(SUITE_SECONDS AND EXISTS "${SUITE_SECONDS}")
  file(STRINGS "${SUITE_SECONDS}" measured)
  foreach(line IN LISTS measured)
    if(line MATCHES "^([^ ]+) ([0-9]+)$")
      set(seconds_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()
set(script "")
foreach(suite IN LISTS suites)
  if(DEFINED seconds_${suite})
    set(cost ${seconds_${suite}})
  else()
    set(cost ${count_${suite}})
  endif()
  string(APPEND script "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  # A suite that took minutes in the measured run (the crash driver's
  # killed and restarted programs) gets three times that before it is stopped, where
  # the run's own limit would stop it on a busy machine.
  set(limit "")
  if(DEFINED seconds_${suite} AND seconds_${suite} GREATER 300)
    math(EXPR limit "${seconds_${suite}} * 3")
    set(limit " TIMEOUT ${limit}")
  endif()
  string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cost}${limit}")
  foreach(p IN LISTS TEST_PROPERTIES)
    string(APPEND script " [==[${p}]==]")
  endforeach()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
