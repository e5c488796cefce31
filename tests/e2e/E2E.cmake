# Shared pieces of the whole-program tests: a scratch world per run (registry, per-user data,
# runtime folder for the single-instance guard, trace) and a headless run on the manual clock.
#
# e2e_scratch(<name>) sets SCRATCH to a fresh folder under the build's e2e folder.
# e2e_run(<scratch> <rc_var> <output_var> [ENV k=v ...] [ARGS ...]) runs PROGRAM there.

function(e2e_scratch name)
  set(dir "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/registry" "${dir}/data" "${dir}/runtime")
  set(SCRATCH "${dir}" PARENT_SCOPE)
endfunction()

function(e2e_env scratch out)
  set(${out}
    "PAVO_HEADLESS=1" "PAVO_CLOCK=manual" "PAVO_DEBUG_OUTPUT=1"
    "PAVO_REGISTRY_DIR=${scratch}/registry" "XDG_DATA_HOME=${scratch}/data"
    "XDG_RUNTIME_DIR=${scratch}/runtime" "PAVO_TRACE=${scratch}/trace.txt"
    "SDL_AUDIODRIVER=dummy" PARENT_SCOPE)
endfunction()

function(e2e_run scratch rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${R_ENV} ${PROGRAM} ${R_ARGS}
    WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 240)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(e2e_expect_contains text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${needle}\" not found in:\n${text}")
  endif()
endfunction()

# The value of a statistics line ("Update Count  = 500").
function(e2e_stat text name out)
  string(REGEX MATCH "${name} *= *([0-9.]+)" m "${text}")
  if(NOT m)
    message(FATAL_ERROR "no \"${name}\" line in:\n${text}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Reads (out set to the value, or "missing") or writes a DWORD of the game's registry key.
function(e2e_registry_get scratch name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PAVO_REGISTRY_DIR=${scratch}/registry" ${REGISTRY_TOOL} get ${name}
    RESULT_VARIABLE rc OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    set(value "missing")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(e2e_registry_set scratch name value)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PAVO_REGISTRY_DIR=${scratch}/registry" ${REGISTRY_TOOL} set ${name} ${value}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write ${name} into the registry")
  endif()
endfunction()
