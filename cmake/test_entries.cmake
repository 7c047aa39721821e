# Read by ctest (tests/CMakeLists.txt, kv_test_entries): the ctest tests of one
# test program, made from the list of tests the program gives. The tests of a
# suite run together, at most KV_TESTS_PER_ENTRY in one process, so that ctest
# -j spreads them and a time limit bounds a few tests, never a whole program:
#   <program>.<Suite>          a suite that fits in one
#   <program>.<Suite>.part<n>  the parts of a longer one
# The list is made again only after the program was built again, or the
# build's settings for it (the file that calls this) or this file changed.
function(kv_test_entries_of program executable directory entries per_entry timeout environment)
  if(NOT EXISTS "${executable}")
    add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)
    return()
  endif()
  if(NOT EXISTS "${entries}" OR "${executable}" IS_NEWER_THAN "${entries}" OR
     "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${entries}" OR
     "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${entries}")
    kv_write_test_entries(${program} "${executable}" "${directory}" "${entries}" ${per_entry} ${timeout} "${environment}")
  endif()
  include("${entries}")
endfunction()

function(kv_write_test_entries program executable directory entries per_entry timeout environment)
  execute_process(COMMAND "${executable}" --gtest_list_tests
                  WORKING_DIRECTORY "${directory}" TIMEOUT 300
                  OUTPUT_VARIABLE listed ERROR_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # Not written, so that the next ctest lists again; this run fails by name.
    message(WARNING "${program} --gtest_list_tests ended with ${status}: ${said}")
    add_test(${program}_NOT_LISTED "${executable}" --gtest_list_tests)
    set_tests_properties(${program}_NOT_LISTED PROPERTIES WILL_FAIL TRUE)
    return()
  endif()
  # A suite's line ends with "."; its tests follow, set in. A comment
  # ("  # GetParam() = ...") may hold anything, so it goes before the list is split.
  string(REGEX REPLACE "  # [^\n]*" "" listed "${listed}")
  string(REPLACE ";" "" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  set(script "")
  set(suite "")
  set(tests "")
  foreach(line IN LISTS lines ITEMS "")
    if(line MATCHES "^  +([^ ]+)$")
      list(APPEND tests "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(NOT suite STREQUAL "" AND tests)
      kv_suite_entries(script ${program} "${executable}" "${suite}" "${tests}" ${per_entry})
    endif()
    set(suite "")
    set(tests "")
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(APPEND script "if(${program}_entries)\n"
         "  set_tests_properties(\${${program}_entries} PROPERTIES WORKING_DIRECTORY [==[${directory}]==]\n"
         "                       ENVIRONMENT [==[${environment}]==] TIMEOUT ${timeout} SKIP_RETURN_CODE 77)\n"
         "endif()\n")
  file(WRITE "${entries}" "set(${program}_entries)\n${script}")
endfunction()

# Appends to the variable named `into` the entries of one suite, its tests in
# parts of at most `per_entry`.
function(kv_suite_entries into program executable suite tests per_entry)
  list(LENGTH tests count)
  set(text "")
  set(part 0)
  set(start 0)
  while(start LESS count)
    math(EXPR part "${part} + 1")
    set(filter "")
    set(taken 0)
    while(taken LESS per_entry AND start LESS count)
      list(GET tests ${start} test)
      string(APPEND filter "${suite}.${test}:")
      math(EXPR taken "${taken} + 1")
      math(EXPR start "${start} + 1")
    endwhile()
    if(count LESS_EQUAL per_entry)
      set(name "${program}.${suite}")
      set(filter "${suite}.*")
    else()
      set(name "${program}.${suite}.part${part}")
      string(REGEX REPLACE ":$" "" filter "${filter}")
    endif()
    string(APPEND text "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
           "list(APPEND ${program}_entries [==[${name}]==])\n")
  endwhile()
  set(${into} "${${into}}${text}" PARENT_SCOPE)
endfunction()
