# The scene editor in a window on a real X server (run by xvfb.sh, a 1600 x 1200 screen), driven
# like a developer would: xdotool clicks Play on a profile resumed at the hall, presses
# Ctrl+Alt+D and F6, clicks the chest in the editor's copy and the "Color" block's header. Each
# state is awaited on the screen; at the end the picture is held still and the window's client
# area, photographed, equals the PAVO_FRAME_DUMP frame pixel for pixel. The photograph stays in the
# build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
e2e_scratch(window)
e2e_profile("${SCRATCH}" rc out create Tester)
e2e_profile("${SCRATCH}" rc2 out2 set Main LastScene scene:hall)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the profile could not be prepared (${rc}, ${rc2}): ${out} ${out2}")
endif()
# In a window: on this desktop, larger than the game, a fresh registry would start full screen.
e2e_registry_set("${SCRATCH}" ScreenMode 0)
e2e_start("${SCRATCH}" run ON_X IN "${game}"
  ENV PAVO_CLOCK=manual "PAVO_FRAME_DUMP=${SCRATCH}/frame.png" "PAVO_FRAME_HOLD=${SCRATCH}/hold")

# The game's 1024 x 768 window, wherever the window system put it, looked up once the game has
# shown it (before that SDL may still replace it by one elsewhere).
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window")
x11_game_window_place(left top)

# The mean colour "r g b" of a 4x4 square of the client area now.
function(window_rgb x y out)
  math(EXPR sx "${left} + ${x}")
  math(EXPR sy "${top} + ${y}")
  execute_process(COMMAND import -silent -window root "${SCRATCH}/look.png")
  e2e_mean_rgb("${SCRATCH}/look.png" ${sx} ${sy} rgb)
  set(${out} "${rgb}" PARENT_SCOPE)
endfunction()

# Repeats <command> (a list for xdotool, or nothing) until the client area's square at x, y has the
# colour <test> (a regular expression) asks for; five minutes at most.
function(window_until x y test what)
  string(TIMESTAMP start "%s")
  while(1)
    if(ARGN)
      execute_process(COMMAND xdotool ${ARGN})
    endif()
    window_rgb(${x} ${y} rgb)
    if(rgb MATCHES "${test}")
      return()
    endif()
    x11_wait_round(${start} "${what}: (${x}, ${y}) stays \"${rgb}\"")
  endwhile()
endfunction()

function(window_click x y)
  math(EXPR sx "${left} + ${x}")
  math(EXPR sy "${top} + ${y}")
  execute_process(COMMAND xdotool mousemove ${sx} ${sy} click 1)
endfunction()

# The title skipped and Play pressed (both by clicks on Play's place) until the hall's red rug shows
# (the sea and sky in its window move).
# The place is Play's right end, where the hall has bare wall: a click that comes while the hall
# fades in does nothing there.
math(EXPR play_x "${left} + 600")
math(EXPR play_y "${top} + 320")
window_until(650 540 "^(9[0-9]|1[0-3][0-9]) ([3-6][0-9]) ([2-5][0-9])$" "the hall after Play"
  mousemove ${play_x} ${play_y} click 1)
# Developer mode, then F6: the column's "Items" header.
execute_process(COMMAND xdotool key ctrl+alt+d)
e2e_wait_for("${SCRATCH}/trace.txt" "Windows XP Menu Command" "developer mode")
# F6 toggles the editor: pressed once, since a second press still on its way when the first one's
# picture shows would close it again.
execute_process(COMMAND xdotool key F6)
window_until(880 8 "^135 135 135$" "the editor after F6")
# The chest selected in the copy: its line of the list.
window_click(230 550)
window_until(900 68 "^84 84 152$" "the chest's line selected")
# The "Color" block opened: its R slider's track.
window_click(880 577)
window_until(880 615 "^231 231 231$" "the Color block opened")

file(TOUCH "${SCRATCH}/hold")
e2e_wait_for("${SCRATCH}/trace.txt" "display: frame held" "the held frame")
x11_screen_shows("${SCRATCH}/screen.png" "${SCRATCH}/hold.png" ${left} ${top} 1024 768)
x11_crop("${SCRATCH}/screen.png" "${WORK_DIR}/editor.png" ${left} ${top} 1024 768)
e2e_stop("${SCRATCH}" run rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/run.out" out)
  message(FATAL_ERROR "the editor window run exited with ${rc}:\n${out}")
endif()
x11_expect_same_image("${WORK_DIR}/editor.png" "${SCRATCH}/frame.png")
