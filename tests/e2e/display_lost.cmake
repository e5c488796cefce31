# The X server going away under the running game (run by xvfb.sh, which names its server's pid in
# XVFB_PID): the game leaves through its own exit path, as a close does, and exits with code 1.
# It plays the workshop in a window on the manual clock (tests/e2e/data/display_lost.demo: the
# crossbow into the pool), draws on for two seconds of game time, and the test kills the server.
# The crossbow, saved by no save point, is in the profile the exit wrote; the process log names
# the loss; the sanitizers report nothing.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

e2e_require_own_x_server()

program_copy(game)
e2e_scratch(display_lost)
minigame_prepare_player("${SCRATCH}")
minigame_demo_script("${DATA_DIR}/display_lost.demo" "${SCRATCH}/display_lost.demo")
e2e_demo_compile("${SCRATCH}/display_lost.demo" "${game}" "${SCRATCH}/display_lost.dmo")

e2e_start("${SCRATCH}" run ON_X IN "${game}"
  ENV PAVO_CLOCK=manual "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt"
  ARGS -play "-demofile=${SCRATCH}/display_lost.dmo")
# Two seconds of game time after the click (update 280), the crossbow in the pool.
program_wait_for_update("${SCRATCH}/hashes.txt" 480)
e2e_profile_get("${SCRATCH}" Scenes workshop before)
string(FIND "${before}" "name=\"mummy_crossbow\"" saved)
if(NOT saved EQUAL -1)
  message(FATAL_ERROR "the crossbow was saved before the display went: the test shows nothing:\n${before}")
endif()

e2e_take_display_away("${SCRATCH}" run "" out)
e2e_profile_get("${SCRATCH}" Scenes workshop after)
e2e_expect_items("${after}" "the workshop saved at the exit" mummy_crossbow:pool)
