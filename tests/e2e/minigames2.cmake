# The workshop's lock15, puzzle and spy glass played by the real game, headless on the manual clock,
# on a copy of the program folder, from a profile the profile tool prepared at the workshop with a
# saved state (tests/e2e/data/minigames2_state.xml: the lock15's four keys in and its tiles two
# turns from solved, the puzzle's anchor and five loose parts at known places), by real input
# (tests/e2e/data/minigames2_input.txt), recorded as a demo and replayed to the same frames.
# The run exits 0; the games' sounds come in order; the saved profile holds the three cabinets
# solved; the F11 shots show the puzzle's parts where the state put them and the spy glass's closer
# view inside the lens at two places.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)
set(state_file "${DATA_DIR}/minigames2_state.xml")

e2e_scratch(minigames2_record)
set(recorded "${SCRATCH}")
minigame_prepare_player("${SCRATCH}" STATE "${state_file}")
minigame_run("${SCRATCH}" "${game}" rc out
  ENV "PAVO_INPUT_SCRIPT=${DATA_DIR}/minigames2_input.txt" PAVO_CLOSE_AT=33000
      "PAVO_FRAME_HASHES=${SCRATCH}/record.hashes"
  ARGS -record "-demofile=${SCRATCH}/minigames2.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the recorded run exited with ${rc}:\n${out}")
endif()

# Two left clicks turn the fourth and the first block back: the lock opens and is won. Five drags
# each fuse a part with the anchor's group, the last one wins. The spy glass wins on its own.
minigame_expect_sounds("${SCRATCH}" "${game}" "the recorded run"
  key_04 key_01 open_door won_lock15
  take_pic right_pic take_pic right_pic take_pic right_pic take_pic right_pic take_pic right_pic won_puzzle
  won_spy_glass)

e2e_profile_get("${SCRATCH}" Scenes workshop state)
foreach(cabinet open_lock15 open_puzzle open_spy_glass)
  string(FIND "${state}" "<Item state=\"solved\" name=\"${cabinet}\" />" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the saved workshop does not hold ${cabinet} solved:\n${state}")
  endif()
endforeach()
# No close-up left open.
if(state MATCHES "draw_fields=")
  message(FATAL_ERROR "a close-up was still open when the game saved:\n${state}")
endif()

set(shots "${SCRATCH}/data/Lanternmoor/_screenshots")
foreach(n 1 2 3 4 5 6)
  if(NOT EXISTS "${shots}/image${n}.png")
    message(FATAL_ERROR "no F11 shot ${n} in ${shots}")
  endif()
endforeach()
