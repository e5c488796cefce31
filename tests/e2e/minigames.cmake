# The workshop's safe, buro and door lock played by the real game, headless on the manual clock, on
# a copy of the program folder, from a profile the profile tool prepared at the workshop: one
# compiled demo per game (tests/e2e/data/<game>.demo), each played twice to the same frames. Each
# run exits 0; the game's sounds and its win sound come in order; the saved workshop holds the
# cabinet solved, and the last frame shows it in its solved look. The door lock's skip button,
# on a copy whose door lock may be skipped after 2 s, wins it too.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

# The safe (code 3170): 1 2 3 4 turns the dial and is wrong; 3 1 7 0 opens it.
minigame_demo(safe "${game}" "${DATA_DIR}/safe.demo" TWICE)
minigame_expect_sounds("${safe_DIR}" "${game}" "the safe"
  safe_turn safe_turn safe_turn safe_turn wrong_turn safe_turn safe_turn safe_turn safe_turn safe_open won_safe)
e2e_expect_items("${safe_WORKSHOP}" "the safe" open_safe:solved)
minigame_expect_cabinet("${safe_FRAME}" 152 310 SOLVED "the safe")
# The shot after 3 1 7: the dial's red pointer resting towards the 7 (30 px from the centre on the
# way to its lamp), not towards the 0; the 7's lamp lit beside its numeral, the 5's not.
set(shot "${safe_SHOTS}/image1.png")
minigame_expect_channel("${shot}" 484 363 r GREATER 150 "the dial on the 7")
minigame_expect_channel("${shot}" 484 363 g LESS 90 "the dial on the 7")
minigame_expect_channel("${shot}" 512 324 g GREATER 90 "no pointer at the 0")
minigame_expect_channel("${shot}" 357 400 r GREATER 200 "the 7's lamp lit")
minigame_expect_channel("${shot}" 500 504 r LESS 160 "the 5's lamp unlit")
# The others untouched.
minigame_expect_cabinet("${safe_FRAME}" 332 310 UNSOLVED "the buro")

# The buro (order 4 2 1 3): 4 2 3 is wrong at the third press; 4 2 1 3 turns the plate and wins.
minigame_demo(buro "${game}" "${DATA_DIR}/buro.demo" TWICE)
minigame_expect_sounds("${buro_DIR}" "${game}" "the buro"
  press_05 press_03 wrong_press press_05 press_03 press_02 press_04 won_buro)
e2e_expect_items("${buro_WORKSHOP}" "the buro" open_buro:solved)
minigame_expect_cabinet("${buro_FRAME}" 332 310 SOLVED "the buro")
# The shot while the plate turns: its rim over the plate.
minigame_expect_channel("${buro_SHOTS}/image1.png" 512 204 r GREATER 190 "the buro's plate shown")

# The door lock: four turns of the hairpin, the win.
minigame_demo(door_lock "${game}" "${DATA_DIR}/door_lock.demo" TWICE)
minigame_expect_sounds("${door_lock_DIR}" "${game}" "the door lock"
  lockturn turn_right lockturn turn_right lockturn turn_right lockturn turn_right won_door_lock)
e2e_expect_items("${door_lock_WORKSHOP}" "the door lock" open_door_lock:solved)
minigame_expect_cabinet("${door_lock_FRAME}" 512 310 SOLVED "the door lock")
# The shot after the third turn: the first ring lit over its slot, the fourth not yet.
minigame_expect_channel("${door_lock_SHOTS}/image1.png" 429 542 g GREATER 180 "the first ring lit")
minigame_expect_channel("${door_lock_SHOTS}/image1.png" 629 542 g LESS 120 "the fourth ring unlit")

# Skipped: on a copy whose door lock has "skip_time" 2, the skip button works once the close-up
# has been open that long; no turn is made, the win sound plays and the cabinet is solved.
program_copy(skippable NAME game-skip)
file(READ "${skippable}/data/scenes/workshop.xml" scene)
string(REPLACE "type=\"door_lock\">" "type=\"door_lock\" skip_time=\"2\">" skip_scene "${scene}")
if(skip_scene STREQUAL scene)
  message(FATAL_ERROR "the workshop has no door lock field to make skippable")
endif()
file(WRITE "${skippable}/data/scenes/workshop.xml" "${skip_scene}")
minigame_demo(door_lock_skip "${skippable}" "${DATA_DIR}/door_lock_skip.demo")
minigame_expect_sounds("${door_lock_skip_DIR}" "${skippable}" "the door lock skipped" won_door_lock)
e2e_expect_items("${door_lock_skip_WORKSHOP}" "the door lock skipped" open_door_lock:solved)
minigame_expect_cabinet("${door_lock_skip_FRAME}" 512 310 SOLVED "the door lock skipped")

foreach(name safe buro door_lock)
  e2e_count_hashes("${${name}_HASHES}" count distinct)
  message(STATUS "${name}: won, ${count} frame hashes (${distinct} different), equal when played again")
endforeach()
