# cmake -DENTRIES=<cmake/test_entries.cmake> -P this
#
# The ctest entries made from a test program's list of tests: every test
# gets an entry, also where a suite's only test, or the suite itself, has a
# name that if() takes for false ("No", "OFF", "N", ...). The program here is
# a script that lists its tests as a GoogleTest program does.
include("${ENTRIES}")
# A folder of its own in the temporary folder: whoever runs the tests may
# not write the build folder.
set(tmp "$ENV{TMPDIR}")
if(NOT IS_DIRECTORY "${tmp}")
  set(tmp "/tmp")
endif()
string(RANDOM LENGTH 12 token)
set(WORK "${tmp}/kavora-test-entries-${token}")
file(MAKE_DIRECTORY "${WORK}")

# Each suite with its tests; a suite of one test each, so that they are
# packed together, a long one cut into parts, and suites whose own names are
# false constants.
set(suites
    "Alone:No" "Off:OFF" "Zero:0" "False:FALSE" "Letter:N" "Ignored:IGNORE" "Missing:NOTFOUND" "Lower:no"
    "N:Fine" "NO:Fine" "OFF:Fine"
    "Long:a,No,c,OFF,e")
set(listing "")
foreach(suite IN LISTS suites)
  string(REPLACE ":" ";" parts "${suite}")
  list(GET parts 0 name)
  list(GET parts 1 tests)
  string(APPEND listing "${name}.\n")
  string(REPLACE "," ";" tests "${tests}")
  foreach(test IN LISTS tests)
    string(APPEND listing "  ${test}\n")
  endforeach()
endforeach()
file(WRITE "${WORK}/listing" "${listing}")
file(WRITE "${WORK}/program" "#!/bin/sh\ncat '${WORK}/listing'\n")
file(CHMOD "${WORK}/program" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

foreach(per_entry 2 8)
  kv_write_test_entries(prog "${WORK}/program" "${WORK}" "${WORK}/entries.cmake" ${per_entry} 60 "")
  file(READ "${WORK}/entries.cmake" written)
  string(REGEX MATCHALL "--gtest_filter=[^]]*" filters "${written}")
  string(REPLACE "--gtest_filter=" "" filters "${filters}")
  string(REPLACE ":" ";" filters "${filters}")
  foreach(suite IN LISTS suites)
    string(REPLACE ":" ";" parts "${suite}")
    list(GET parts 0 name)
    list(GET parts 1 tests)
    string(REPLACE "," ";" tests "${tests}")
    foreach(test IN LISTS tests)
      list(FIND filters "${name}.*" whole)
      list(FIND filters "${name}.${test}" alone)
      if(whole EQUAL -1 AND alone EQUAL -1)
        message(SEND_ERROR "${per_entry} a part: no entry runs ${name}.${test}; the entries:\n${written}")
      endif()
    endforeach()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${WORK}")
