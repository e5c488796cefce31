# The workshop's drawn games played across a restart, their steps written by the profile tool from
# what the game saved: the lock15 left with its four keys in, the puzzle left once shown (its parts
# scattered), each then opened by a fresh process on that profile and played to its win by the
# tool's lines. The shuffle and the scatter come from the run, never from the script.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

# drawn_play(<name> <first script lines> <tool command> <cabinet item>): the first run ends with
# the game's close-up open and saved; the tool writes the steps from update 480 of a second run,
# where the close-up comes back open with its tutorial (closed on the backdrop), and the run
# closes 300 updates after the last step. Sets
# <name>_STEPS (the tool's lines), <name>_DIR and <name>_WORKSHOP of the second run.
function(drawn_play name first command item)
  file(WRITE "${WORK_DIR}/${name}_saved.demo" "${first}")
  minigame_demo(${name}_saved "${game}" "${WORK_DIR}/${name}_saved.demo")
  e2e_profile("${${name}_saved_DIR}" rc steps ${command} "${game}" workshop ${name} 480)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the profile tool wrote no steps (${rc}) from\n${${name}_saved_WORKSHOP}")
  endif()
  string(REGEX MATCHALL "(^|\n)[0-9]+ " updates "${steps}")
  list(GET updates -1 last)
  string(STRIP "${last}" last)
  math(EXPR close "${last} + 300")
  file(WRITE "${WORK_DIR}/${name}_won.demo" "379 mouse-to 5 5
380 mouse-button down 1
381 mouse-button up 1
${steps}
${close} close
")
  minigame_demo(${name}_won "${game}" "${WORK_DIR}/${name}_won.demo" FROM "${${name}_saved_DIR}")
  e2e_expect_items("${${name}_won_WORKSHOP}" "${name}" ${item}:solved)
  set(${name}_STEPS "${steps}" PARENT_SCOPE)
  set(${name}_DIR "${${name}_won_DIR}" PARENT_SCOPE)
endfunction()

# The lock15 on the start's seed (not one that leaves it a single turn from solved): the key from
# the shelf into the pool, the close-up opened, the key used on each knob, the game closed.
drawn_play(lock15 "180 click data/scenes/workshop room/lock15_key
210 click data/scenes/workshop room/lock15
309 mouse-to 5 5
310 mouse-button down 1
311 mouse-button up 1
420 point data/gui/interface inventory/lowarrow
460 click data/gui/interface inventory/1
490 click data/scenes/workshop lock15/zamok_01/round_01
520 point data/gui/interface inventory/lowarrow
560 click data/gui/interface inventory/1
590 click data/scenes/workshop lock15/zamok_02/round_02
620 point data/gui/interface inventory/lowarrow
660 click data/gui/interface inventory/1
690 click data/scenes/workshop lock15/zamok_03/round_03
720 point data/gui/interface inventory/lowarrow
760 click data/gui/interface inventory/1
790 click data/scenes/workshop lock15/zamok_04/round_04
900 close
" lock15-turns open_lock15)
# Each turn sounds its knob, then the lock opens and the win sounds.
string(REGEX MATCHALL "zamok_0[1-4]" knobs "${lock15_STEPS}")
list(LENGTH knobs turns)
if(turns EQUAL 0)
  message(FATAL_ERROR "the lock15 was saved solved:\n${lock15_STEPS}")
endif()
string(REPLACE "zamok_" "key_" sounds "${knobs}")
minigame_expect_sounds("${lock15_DIR}" "${game}" "the lock15's turns" ${sounds} open_door won_lock15)

# The puzzle: opened, its tutorial closed, the game closed with the parts where the scatter put them.
drawn_play(puzzle "180 click data/scenes/workshop room/puzzle
279 mouse-to 5 5
280 mouse-button down 1
281 mouse-button up 1
380 close
" puzzle-drags open_puzzle)
string(REGEX MATCHALL "onto the joined parts" drags "${puzzle_STEPS}")
list(LENGTH drags count)
set(sounds "")
foreach(i RANGE 1 ${count})
  list(APPEND sounds take_pic right_pic)
endforeach()
minigame_expect_sounds("${puzzle_DIR}" "${game}" "the puzzle's drags" ${sounds} won_puzzle)

message(STATUS "the lock15 solved in ${turns} turns, the puzzle in ${count} drags, after a restart")
