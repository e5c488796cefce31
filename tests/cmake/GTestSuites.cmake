# One ctest test per GoogleTest suite of a program, not one per case.  A sanitizer build spends
# most of a short test's time starting and ending the process (about 0.7 CPU-seconds each: the
# sanitizers' globals, page faults, the leak check), and a run has some two thousand cases in a
# few hundred suites.  The cases of a suite share a fixture and are written to run in sequence, as
# GoogleTest runs them anyway; a failing case is named in the output.
#
# pavo_test_suites(<target> [TIMEOUT <s>] [ENVIRONMENT <var=value>...] [ALONE <suite>...])
# The suites named ALONE test what a process reads once (a setting, the clock's first use), so each of
# their cases keeps a process of its own ("Suite.Case").
# The suites are listed from the built program when ctest starts (as gtest_discover_tests' PRE_TEST
# mode does), so adding a test needs no reconfigure.  A single case still runs alone with
# "<program> --gtest_filter=Suite.Case".
function(pavo_test_suites target)
  cmake_parse_arguments(S "" "TIMEOUT" "ENVIRONMENT;ALONE" ${ARGN})
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 900)
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")
  file(GENERATE OUTPUT "${script}" CONTENT "
set(exe \"$<TARGET_FILE:${target}>\")
set(list \"${list}\")
if(NOT EXISTS \"\${exe}\")
  add_test(${target}_NOT_BUILT \"\${exe}\")
  return()
endif()
if(NOT EXISTS \"\${list}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list}\"
   OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list}\")
  execute_process(COMMAND \"\${exe}\" --gtest_list_tests OUTPUT_VARIABLE out RESULT_VARIABLE rc
    WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
  if(NOT rc EQUAL 0)
    add_test(${target}_LIST_FAILED \"\${exe}\" --gtest_list_tests)
    return()
  endif()
  string(REPLACE \";\" \"\" out \"\${out}\")
  string(REPLACE \"\\n\" \";\" lines \"\${out}\")
  set(suites \"\")
  set(alone \"${S_ALONE}\")
  set(suite \"\")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end in a dot, before an optional type comment;
    # case lines are indented.
    if(line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
      set(suite \"\${CMAKE_MATCH_1}\")
      # list(FIND), not IN_LIST: ctest reads this file under the oldest policies.
      list(FIND alone \"\${suite}\" at)
      if(at EQUAL -1)
        list(APPEND suites \"\${suite}\")
      endif()
    elseif(NOT at EQUAL -1 AND line MATCHES \"^  ([^ ]+)\")
      list(APPEND suites \"\${suite}.\${CMAKE_MATCH_1}\")
    endif()
  endforeach()
  file(WRITE \"\${list}.tmp\" \"\${suites}\")
  file(RENAME \"\${list}.tmp\" \"\${list}\")
endif()
file(READ \"\${list}\" suites)
foreach(suite IN LISTS suites)
  if(suite MATCHES \"[.]\")
    add_test(\"\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}\")
  else()
    add_test(\"\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}.*\")
  endif()
  set_tests_properties(\"\${suite}\" PROPERTIES TIMEOUT ${S_TIMEOUT}
    WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" ENVIRONMENT \"${S_ENVIRONMENT}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
