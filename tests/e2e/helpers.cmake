# The whole-program tests' own helpers, with stand-ins for the game (env and sleep):
# - e2e_start ON_X gives its program no PAVO_HEADLESS, though the caller's environment holds it;
# - a program e2e_start left running ends with the test that started it, whether that test failed
#   a check or was killed (as ctest kills a test at its time-out).
# Run as NESTED=fail or NESTED=hang, the script is that test: it starts a long sleep, then fails,
# or waits until it is killed.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

find_program(SLEEP sleep REQUIRED)
find_program(ENV_PROGRAM env REQUIRED)

if(NESTED)
  set(PROGRAM "${SLEEP}")
  e2e_scratch(nested_${NESTED})
  e2e_start("${SCRATCH}" sleeper ARGS 3600)
  e2e_wait_for("${SCRATCH}/sleeper.pid" "\n" "the pid of the sleeper")
  if(NESTED STREQUAL "fail")
    message(FATAL_ERROR "the nested test fails a check")
  endif()
  e2e_wait_for("${SCRATCH}/never" "never" "a file nobody writes" MINUTES 60)
  return()
endif()

# Fails unless the program whose files e2e_start wrote into <scratch> as <name> has ended (its exit
# code written) within a minute; a program left running is ended here, by its pid.
function(helpers_expect_ended scratch name what)
  string(TIMESTAMP start "%s")
  while(NOT EXISTS "${scratch}/${name}.rc")
    string(TIMESTAMP now "%s")
    math(EXPR waited "${now} - ${start}")
    if(waited GREATER 60)
      file(STRINGS "${scratch}/${name}.pid" pid)
      execute_process(COMMAND kill -KILL ${pid} ERROR_QUIET)
      message(FATAL_ERROR "${what}: its program (pid ${pid}) still ran a minute later")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endwhile()
endfunction()

# A window run without PAVO_HEADLESS, whatever the caller's environment says.
e2e_scratch(environment)
set(ENV{PAVO_HEADLESS} 1)
set(PROGRAM "${ENV_PROGRAM}")
e2e_start("${SCRATCH}" probe ON_X)
e2e_wait_for("${SCRATCH}/probe.rc" "\n" "the environment probe to end")
file(READ "${SCRATCH}/probe.out" environment)
e2e_expect_contains("${environment}" "XDG_DATA_HOME=${SCRATCH}/data" "the window run's environment")
e2e_expect_absent("${environment}" "the window run's environment" "PAVO_HEADLESS")
unset(ENV{PAVO_HEADLESS})

# A test that fails a check: its program ends with it.
execute_process(COMMAND ${CMAKE_COMMAND} -DNESTED=fail -DWORK_DIR=${WORK_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
if(failed EQUAL 0)
  message(FATAL_ERROR "the nested test that fails a check passed")
endif()
helpers_expect_ended("${WORK_DIR}/nested_fail" sleeper "a test that failed a check")

# A test killed at once, as at ctest's time-out: its program ends with it.
e2e_scratch(outer)
file(REMOVE_RECURSE "${WORK_DIR}/nested_hang")
set(PROGRAM "${CMAKE_COMMAND}")
e2e_start("${SCRATCH}" nested ARGS -DNESTED=hang -DWORK_DIR=${WORK_DIR} -P ${CMAKE_CURRENT_LIST_FILE})
e2e_wait_for("${WORK_DIR}/nested_hang/sleeper.pid" "\n" "the pid of the killed test's sleeper")
e2e_wait_for("${SCRATCH}/nested.pid" "\n" "the pid of the test to kill")
file(STRINGS "${SCRATCH}/nested.pid" nested)
execute_process(COMMAND kill -KILL ${nested})
helpers_expect_ended("${WORK_DIR}/nested_hang" sleeper "a test that was killed")
