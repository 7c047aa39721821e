# Read by ctest (tests/CMakeLists.txt, kv_test_entries): the ctest tests of one
# test program, made from the list of tests the program gives. Each runs at
# most KV_TESTS_PER_ENTRY tests in one process, so that ctest -j spreads them
# and a time limit bounds those few, never a whole program; and each runs as
# many as that, for every process starts Qt under the sanitizers, a second or
# more on a busy machine:
#   <program>.<Suite>+<Suite>...  small suites, whole, one after another
#   <program>.<Suite>.part<n>     the parts of a longer suite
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
    add_test(${program}_NOT_LISTED sh -c "echo '${program} --gtest_list_tests ended with ${status}'; exit 1")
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
  set(packed "")
  set(packedCount 0)
  foreach(line IN LISTS lines ITEMS "")
    if(line MATCHES "^  +([^ ]+)$")
      list(APPEND tests "${CMAKE_MATCH_1}")
      continue()
    endif()
    # Lists are asked for their length, never their truth: a list of one
    # test named "No" (or a suite named "N") is a false constant to if().
    list(LENGTH tests count)
    if(NOT suite STREQUAL "" AND count GREATER 0)
      math(EXPR together "${packedCount} + ${count}")
      if(packedCount GREATER 0 AND (together GREATER per_entry OR count GREATER per_entry))
        kv_packed_entry(script ${program} "${executable}" "${packed}")
        set(packed "")
        set(packedCount 0)
      endif()
      if(count GREATER per_entry)
        kv_suite_parts(script ${program} "${executable}" "${suite}" "${tests}" ${per_entry})
      else()
        list(APPEND packed "${suite}")
        math(EXPR packedCount "${packedCount} + ${count}")
      endif()
    endif()
    set(suite "")
    set(tests "")
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(packedCount GREATER 0)
    kv_packed_entry(script ${program} "${executable}" "${packed}")
  endif()
  string(APPEND script "if(${program}_entries)\n"
         "  set_tests_properties(\${${program}_entries} PROPERTIES WORKING_DIRECTORY [==[${directory}]==]\n"
         "                       ENVIRONMENT [==[${environment}]==] TIMEOUT ${timeout} SKIP_RETURN_CODE 77)\n"
         "endif()\n")
  # Written beside and renamed, so that a run cut short never leaves half a file to include.
  file(WRITE "${entries}.part" "set(${program}_entries)\n${script}")
  file(RENAME "${entries}.part" "${entries}")
endfunction()

# Appends to the variable named `into` the entry that runs the whole suites
# `suites`.
function(kv_packed_entry into program executable suites)
  list(JOIN suites "+" name)
  list(JOIN suites ".*:" filter)
  set(${into} "${${into}}add_test([==[${program}.${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}.*]==])
list(APPEND ${program}_entries [==[${program}.${name}]==])
" PARENT_SCOPE)
endfunction()

# Appends to the variable named `into` the entries of a suite longer than
# `per_entry`, in parts of at most that. A suite's slow tests stand side by
# side in its source (one subject, one kind of set-up), so they are dealt out
# in turn to the parts, not cut in runs, and no one part gathers them all.
function(kv_suite_parts into program executable suite tests per_entry)
  list(LENGTH tests count)
  math(EXPR parts "(${count} + ${per_entry} - 1) / ${per_entry}")
  set(text "")
  foreach(part RANGE 1 ${parts})
    set(filter "")
    math(EXPR at "${part} - 1")
    while(at LESS count)
      list(GET tests ${at} test)
      string(APPEND filter "${suite}.${test}:")
      math(EXPR at "${at} + ${parts}")
    endwhile()
    string(REGEX REPLACE ":$" "" filter "${filter}")
    set(name "${program}.${suite}.part${part}")
    string(APPEND text "add_test([==[${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
           "list(APPEND ${program}_entries [==[${name}]==])\n")
  endforeach()
  set(${into} "${${into}}${text}" PARENT_SCOPE)
endfunction()
