# Runs of the real game on a copy of its program folder (the game appends to files of its own
# folder, and the build's folder stays as built), with the per-user data, registry and trace of a
# scratch folder (E2E.cmake).
#
# program_copy(<var>) copies the folder of PROGRAM to <WORK_DIR>/game once per test and names it.
# program_run(<scratch> <game> <rc_var> <out_var> [ENV k=v ...] [ARGS ...]) runs the copy's program
# from its folder, headless on the manual clock.
# program_expect_clean_run(<scratch> <what>) fails when the run's log shows a demo that stopped.
# program_expect_player(<scratch> <what>) checks that the run left the player "Мария": current in
# "settings.ini", her file holding her name's hex.

function(program_copy var)
  get_filename_component(source "${PROGRAM}" DIRECTORY)
  set(copy "${WORK_DIR}/game")
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  execute_process(COMMAND cp -a "${source}" "${copy}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the program folder ${source} could not be copied")
  endif()
  set(${var} "${copy}" PARENT_SCOPE)
endfunction()

function(program_run scratch game rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${R_ENV} "${game}/lanternmoor" ${R_ARGS}
    WORKING_DIRECTORY "${game}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 400)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(program_expect_clean_run scratch what)
  set(log "${scratch}/data/Lanternmoor/log.html")
  if(NOT EXISTS "${log}")
    message(FATAL_ERROR "${what}: no log at ${log}")
  endif()
  file(READ "${log}" text)
  string(REGEX MATCH "Demo playback stopped[^<\n]*" stopped "${text}")
  if(stopped)
    message(FATAL_ERROR "${what}: ${stopped}")
  endif()
endfunction()

function(program_expect_player scratch what)
  e2e_profile("${scratch}" rc name current)
  e2e_profile("${scratch}" rc2 file file)
  if(NOT rc EQUAL 0 OR NOT name STREQUAL "Мария" OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "${what}: the current player is \"${name}\" (${rc}, ${rc2}), not Мария")
  endif()
  file(STRINGS "${file}" lines)
  list(FIND lines "Name=041c043004400438044f" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: ${file} does not hold the name's hex:\n${lines}")
  endif()
  # "settings.ini" is UTF-16: Profile="Мария".
  file(READ "${scratch}/data/Lanternmoor/settings.ini" settings HEX)
  string(FIND "${settings}" "3d0022001c043004400438044f042200" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: settings.ini does not name Мария: ${settings}")
  endif()
endfunction()
