# The workshop's mummy played by the real game, headless on the manual clock, from compiled demos
# on a profile prepared at the workshop:
# - mummy.demo: the crossbow into the pool, pressed there, three hits on the swaying mummy with a
#   miss between, each a move and a press in one update. The raise and the sway move the real
#   pointer ("setcursorpos" in the trace), the win sound plays, the saved workshop holds the
#   cabinet solved and the last frame shows it.
# - mummy_save.demo (the same lines up to the miss, then the game closed) draws the same frames as
#   mummy.demo up to there, and saves fire mode with one hit; mummy_restart.demo goes on from its
#   profile after a restart: the close-up is back in fire mode, the sight sways again, and two more
#   hits win.
# One playback per demo: the second playback of the start comes from the saving run.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)
set(pointer "PAVO_INPUT_SCRIPT=${DATA_DIR}/mummy_pointer.txt")

# The pointer positions the game set, as "x;y" items in order.
function(pointer_moves trace out)
  file(STRINGS "${trace}" lines REGEX "^setcursorpos [0-9]+,[0-9]+$")
  set(moves "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^setcursorpos ([0-9]+),([0-9]+)$" "\\1;\\2" xy "${line}")
    list(APPEND moves "${xy}")
  endforeach()
  set(${out} "${moves}" PARENT_SCOPE)
endfunction()

# Fails unless the sway moved the pointer over a span of at least <span> pixels in x and in y
# among the moves after the first <skip>.
function(expect_sway moves skip span what)
  list(LENGTH moves n)
  math(EXPR first "${skip} * 2")
  if(n LESS_EQUAL first)
    message(FATAL_ERROR "${what}: only ${n} / 2 pointer moves")
  endif()
  foreach(axis 0 1)
    set(values "")
    foreach(k RANGE ${axis} ${n} 2)
      math(EXPR at "${first} + ${k}")
      if(at LESS n)
        list(GET moves ${at} v)
        list(APPEND values ${v})
      endif()
    endforeach()
    list(SORT values COMPARE NATURAL)
    list(GET values 0 low)
    list(GET values -1 high)
    math(EXPR extent "${high} - ${low}")
    if(extent LESS span)
      message(FATAL_ERROR "${what}: the pointer swayed over only ${extent} pixels along axis ${axis}")
    endif()
  endforeach()
endfunction()

minigame_demo(mummy "${game}" "${DATA_DIR}/mummy.demo" ENV "${pointer}")

# The raise: the first 50 moves lift the pointer straight up, 120 pixels in all (one step of at
# most 3 pixels each), from where the crossbow was pressed.
pointer_moves("${mummy_TRACE}" moves)
list(LENGTH moves count)
if(count LESS 200)
  message(FATAL_ERROR "the mummy moved the pointer ${count} / 2 times:\n${moves}")
endif()
list(GET moves 0 x0)
list(GET moves 1 y0)
set(previous_y "")
foreach(k RANGE 0 98 2)
  math(EXPR k1 "${k} + 1")
  list(GET moves ${k} x)
  list(GET moves ${k1} y)
  if(NOT x EQUAL x0)
    message(FATAL_ERROR "the raise moved the pointer sideways: ${x},${y} after ${x0},${y0}")
  endif()
  if(NOT previous_y STREQUAL "")
    math(EXPR step "${previous_y} - ${y}")
    if(step LESS 1 OR step GREATER 3)
      message(FATAL_ERROR "a raise step of ${step} pixels at ${x},${y}")
    endif()
  endif()
  set(previous_y ${y})
endforeach()
# The first step already went up by 2 (or 1): the sight ends 120 above the press.
math(EXPR lift "${y0} - ${previous_y}")
if(lift LESS 117 OR lift GREATER 119)
  message(FATAL_ERROR "the raise lifted the pointer ${lift} pixels after its first step, not 120 in all")
endif()
expect_sway("${moves}" 50 40 "the mummy's sway")

minigame_expect_sounds("${mummy_DIR}" "${game}" "the mummy" won_mummy)
e2e_expect_items("${mummy_WORKSHOP}" "the mummy" open_mummy:solved mummy:awake)
if(mummy_WORKSHOP MATCHES "is_fire_mode")
  message(FATAL_ERROR "fire mode saved after the win:\n${mummy_WORKSHOP}")
endif()
# The close-up gone, its cabinet dark in its solved look; the crossbow used up.
minigame_expect_channel("${mummy_FRAME}" 872 530 g LESS 60 "the mummy's cabinet solved")

# Saved in fire mode after one hit and a miss.
minigame_demo(mummy_save "${game}" "${DATA_DIR}/mummy_save.demo" ENV "${pointer}")
program_hashes_until("${mummy_HASHES}" 890 whole)
program_hashes_until("${mummy_save_HASHES}" 890 start)
if(start STREQUAL "" OR NOT whole STREQUAL start)
  message(FATAL_ERROR "the saving playback drew other frames than the whole one up to its close:\n${whole}\n---\n${start}")
endif()
foreach(saved "draw_fields=\"mummy\"" "is_fire_mode=\"1\"" "shake_level=\"1\"")
  string(FIND "${mummy_save_WORKSHOP}" "${saved}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the workshop saved in fire mode lacks ${saved}:\n${mummy_save_WORKSHOP}")
  endif()
endforeach()
e2e_expect_items("${mummy_save_WORKSHOP}" "fire mode saved" mummy:awake mummy_crossbow:pool)

minigame_demo(mummy_restart "${game}" "${DATA_DIR}/mummy_restart.demo" FROM "${mummy_save_DIR}" ENV "${pointer}")
pointer_moves("${mummy_restart_TRACE}" moves)
expect_sway("${moves}" 0 30 "the sway after the restart")
minigame_expect_sounds("${mummy_restart_DIR}" "${game}" "the mummy after the restart" won_mummy)
e2e_expect_items("${mummy_restart_WORKSHOP}" "the mummy after the restart" open_mummy:solved)
minigame_expect_channel("${mummy_restart_FRAME}" 872 530 g LESS 60 "the mummy's cabinet solved after the restart")
