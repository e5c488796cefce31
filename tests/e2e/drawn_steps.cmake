# The workshop's drawn games played across a restart, their steps written by the profile tool from
# what the game saved: the lock15 left with its four keys in, the puzzle left once shown (its parts
# scattered), each closed and saved, then opened again in a fresh process on that profile and played
# to its win by the tool's lines. The shuffle and the scatter come from the run, never from the script.
# The runs are the whole-game demo's parts (tests/e2e/data/whole_game/games/), on a profile prepared
# at the workshop.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

# drawn_script(<out> <part file> ...): the parts' lines as one workshop demo's own lines, each part
# moved to where the one before it ended (its "length", else its last line), the first to update
# 160 (the workshop takes clicks from 180); a "shot" is an F11 press. The run closes at the end.
function(drawn_script out)
  set(at 160)
  set(text "")
  foreach(part IN LISTS ARGN)
    file(STRINGS "${part}" lines REGEX "^[0-9l]")
    set(end 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^length ([0-9]+)$")
        set(end ${CMAKE_MATCH_1})
        continue()
      endif()
      string(REGEX MATCH "^([0-9]+) (.*)$" line "${line}")
      set(n "${CMAKE_MATCH_1}")
      set(command "${CMAKE_MATCH_2}")
      math(EXPR t "${at} + ${n}")
      if(command MATCHES "^shot ")
        math(EXPR up "${t} + 1")
        string(APPEND text "${t} key-down 122\n${up} key-up 122\n")
      else()
        string(APPEND text "${t} ${command}\n")
      endif()
      if(n GREATER end)
        set(end ${n})
      endif()
    endforeach()
    math(EXPR at "${at} + ${end}")
  endforeach()
  math(EXPR at "${at} + 20")
  file(WRITE "${out}" "${text}${at} close\n")
endfunction()

# drawn_play(<name> <tool command> <cabinet item>): games/<name>.demo leaves the game drawn and
# closed and the game saves at the close; the second run opens it again (its tutorial closed,
# games/<name>_resumed.demo), plays the tool's lines and waits for the win (games/<name>_won.demo).
# Sets <name>_STEPS (the tool's lines) and <name>_DIR (the second run's scratch folder).
function(drawn_play name command item)
  set(games "${DATA_DIR}/whole_game/games")
  drawn_script("${WORK_DIR}/${name}_saved.demo" "${games}/${name}.demo")
  minigame_demo(${name}_saved "${game}" "${WORK_DIR}/${name}_saved.demo")
  e2e_profile("${${name}_saved_DIR}" rc steps ${command} "${game}" workshop ${name} 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the profile tool wrote no steps (${rc}) from\n${${name}_saved_WORKSHOP}")
  endif()
  file(WRITE "${WORK_DIR}/${name}_steps.demo" "${steps}\n")
  drawn_script("${WORK_DIR}/${name}_won.demo" "${games}/${name}_resumed.demo" "${WORK_DIR}/${name}_steps.demo"
    "${games}/${name}_won.demo")
  minigame_demo(${name}_won "${game}" "${WORK_DIR}/${name}_won.demo" FROM "${${name}_saved_DIR}")
  e2e_expect_items("${${name}_won_WORKSHOP}" "${name}" ${item}:solved)
  set(${name}_STEPS "${steps}" PARENT_SCOPE)
  set(${name}_DIR "${${name}_won_DIR}" PARENT_SCOPE)
endfunction()

# The lock15 on the start's seed (not one that leaves it a single turn from solved).
drawn_play(lock15 lock15-turns open_lock15)
# Each turn sounds its knob, then the lock opens and the win sounds.
string(REGEX MATCHALL "zamok_0[1-4]" knobs "${lock15_STEPS}")
list(LENGTH knobs turns)
if(turns EQUAL 0)
  message(FATAL_ERROR "the lock15 was saved solved:\n${lock15_STEPS}")
endif()
string(REPLACE "zamok_" "key_" sounds "${knobs}")
minigame_expect_sounds("${lock15_DIR}" "${game}" "the lock15's turns" ${sounds} open_door won_lock15)

drawn_play(puzzle puzzle-drags open_puzzle)
string(REGEX MATCHALL "onto the joined parts" drags "${puzzle_STEPS}")
list(LENGTH drags count)
set(sounds "")
foreach(i RANGE 1 ${count})
  list(APPEND sounds take_pic right_pic)
endforeach()
minigame_expect_sounds("${puzzle_DIR}" "${game}" "the puzzle's drags" ${sounds} won_puzzle)

message(STATUS "the lock15 solved in ${turns} turns, the puzzle in ${count} drags, after a restart")
