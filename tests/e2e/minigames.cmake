# The workshop's safe, buro and door lock played by the real game, headless on the manual clock,
# on a copy of the program folder, from a profile the profile tool prepared at the workshop: a
# wrong attempt and the solution of each (tests/e2e/data/minigames_input.txt), recorded as a demo
# and replayed to the same frames. The run exits 0; the games' sounds and win sounds come in
# order; the saved profile holds every cabinet solved; the F11 shots show the dial on the last
# digit with its lamp lit, the buro's plate shown while it turns, and the door lock's first ring lit.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)

# As program_run, with room for a long run of a sanitized build on a loaded machine.
function(run_long scratch game rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${R_ENV} "${game}/lanternmoor" ${R_ARGS}
    WORKING_DIRECTORY "${game}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 1400)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(prepare_player scratch)
  e2e_profile("${scratch}" rc out create Tester)
  e2e_profile("${scratch}" rc2 out2 set Main LastScene scene:workshop)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "the profile could not be prepared (${rc}, ${rc2}): ${out} ${out2}")
  endif()
endfunction()

# The colour channel (0 red, 1 green, 2 blue) of a pixel of a PNG, through ImageMagick.
function(pixel_channel file x y channel out)
  execute_process(COMMAND convert "${file}" -format "%[fx:int(255*p{${x},${y}}.${channel})]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no pixel (${x}, ${y}) of ${file}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(expect_channel file x y channel op limit what)
  pixel_channel("${file}" ${x} ${y} ${channel} value)
  if(NOT value ${op} ${limit})
    message(FATAL_ERROR "${what}: channel ${channel} at (${x}, ${y}) of ${file} is ${value}, not ${op} ${limit}")
  endif()
endfunction()

e2e_scratch(minigames_record)
set(recorded "${SCRATCH}")
prepare_player("${SCRATCH}")
run_long("${SCRATCH}" "${game}" rc out
  ENV "PAVO_INPUT_SCRIPT=${DATA_DIR}/minigames_input.txt" PAVO_CLOSE_AT=39000
      "PAVO_FRAME_HASHES=${SCRATCH}/record.hashes"
  ARGS -record "-demofile=${SCRATCH}/minigames.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recorded run exited with ${rc}:\n${out}")
endif()

# The sounds in the order they were first asked for, from the log: by the table's load line, or by
# the line of a tag the table lacks.
file(READ "${SCRATCH}/data/Lanternmoor/log.html" log)
string(REGEX MATCHALL "Sound \"[a-z_0-9]+\" not found|name=\"[a-z_0-9]+\"\\)" asked "${log}")
set(tags "")
foreach(line IN LISTS asked)
  string(REGEX REPLACE ".*\"([a-z_0-9]+)\".*" "\\1" tag "${line}")
  list(FIND tags "${tag}" seen)
  if(seen EQUAL -1)
    list(APPEND tags "${tag}")
  endif()
endforeach()
set(games safe_turn wrong_turn safe_open won_safe press_05 press_03 wrong_press press_02 press_04 won_buro
  lockturn turn_right won_door_lock)
set(order "")
foreach(tag IN LISTS tags)
  list(FIND games "${tag}" at)
  if(NOT at EQUAL -1)
    list(APPEND order "${tag}")
  endif()
endforeach()
if(NOT order STREQUAL "${games}")
  message(FATAL_ERROR "the games' sounds came as\n  ${order}\nnot\n  ${games}")
endif()

e2e_profile_get("${SCRATCH}" Scenes workshop state)
foreach(cabinet open_safe open_buro open_door_lock)
  string(FIND "${state}" "<Item state=\"solved\" name=\"${cabinet}\" />" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the saved workshop does not hold ${cabinet} solved:\n${state}")
  endif()
endforeach()

set(shots "${SCRATCH}/data/Lanternmoor/_screenshots")
foreach(n 1 2 3)
  if(NOT EXISTS "${shots}/image${n}.png")
    message(FATAL_ERROR "no F11 shot ${n} in ${shots}")
  endif()
endforeach()
# The dial's red pointer resting towards the 7 (30 px from the centre on the way to its lamp), and
# not towards the 0; the 7's lamp lit beside its numeral, the 5's not.
expect_channel("${shots}/image1.png" 484 363 r GREATER 150 "the dial on the 7")
expect_channel("${shots}/image1.png" 484 363 g LESS 90 "the dial on the 7")
expect_channel("${shots}/image1.png" 512 324 g GREATER 90 "no pointer at the 0")
expect_channel("${shots}/image1.png" 357 400 r GREATER 200 "the 7's lamp lit")
expect_channel("${shots}/image1.png" 500 504 r LESS 160 "the 5's lamp unlit")
# The plate's rim over the plate while it turns.
expect_channel("${shots}/image2.png" 512 204 r GREATER 190 "the buro's plate shown")
# The first ring lit over its slot, the fourth not yet.
expect_channel("${shots}/image3.png" 429 542 g GREATER 180 "the first ring lit")
expect_channel("${shots}/image3.png" 629 542 g LESS 120 "the fourth ring unlit")

# The recorded demo plays back to the same frames. Developer keys are not recorded, so the playback
# gets them live at the same times (the F11 shots mark the screen for a while).
e2e_scratch(minigames_play)
prepare_player("${SCRATCH}")
file(STRINGS "${DATA_DIR}/minigames_input.txt" keys REGEX "^[0-9]+ key ")
list(JOIN keys "\n" keys)
file(WRITE "${SCRATCH}/keys.txt" "${keys}\n")
run_long("${SCRATCH}" "${game}" rc out
  ENV "PAVO_FRAME_HASHES=${SCRATCH}/play.hashes" "PAVO_INPUT_SCRIPT=${SCRATCH}/keys.txt"
  ARGS -play "-demofile=${recorded}/minigames.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the playback exited with ${rc}:\n${out}")
endif()
program_expect_clean_run("${SCRATCH}" "the playback")
e2e_expect_same_hashes("${recorded}/record.hashes" "${SCRATCH}/play.hashes" "the playback")
e2e_profile_get("${SCRATCH}" Scenes workshop replayed)
if(NOT replayed STREQUAL state)
  message(FATAL_ERROR "the playback saved\n${replayed}\nnot\n${state}")
endif()
e2e_count_hashes("${recorded}/record.hashes" count distinct)
message(STATUS "three games won; ${count} frame hashes, ${distinct} different, equal in the playback")
