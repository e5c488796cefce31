# The game on a real X server (run by xvfb.sh, a 1600 x 1200 screen with a white root): a desktop
# larger than the game gives the window the player chose, placed where the main window belongs;
# the screen shows the presented frame there pixel for pixel; a window moved by hand is kept
# for the next start, which also reads the volumes back; a position off the work area is held
# inside it.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)

# The outer window around the 1024 x 768 client: a fixed frame of 3 on every side and a caption
# of 19 above the client (the window layer's metrics).
set(frame 3)
set(caption 19)
math(EXPR outer_w "1024 + 2 * ${frame}")
math(EXPR outer_h "768 + 2 * ${frame} + ${caption}")
math(EXPR client_dx "${frame}")
math(EXPR client_dy "${frame} + ${caption}")

e2e_scratch(window)
e2e_registry_set("${SCRATCH}" ScreenMode 0)

# First start: no preferred position, so the window is centred across the work area and its top
# lies at 0.382 of the free height.
e2e_start("${SCRATCH}" first ON_X ENV "PAVO_FRAME_DUMP=${SCRATCH}/first.png")
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window")
math(EXPR left "(1600 - ${outer_w}) / 2 + ${client_dx}")
# (int)(0.382 * (1200 - 793)) = (int)155.474
math(EXPR top "155 + ${client_dy}")
x11_game_window_at(${left} ${top} 1024 768 id)

# The screen shows the presented picture in the client area (the root around it stays white).
x11_drawn_screenshot("${SCRATCH}/screen.png" ${left} ${top} 1024 768)
x11_crop("${SCRATCH}/screen.png" "${SCRATCH}/client.png" ${left} ${top} 1024 768)

# Moved by hand: the new place is kept as the preferred position. (The window is looked up again:
# the one found first may have been a window SDL replaced while setting it up.)
x11_game_window_at(${left} ${top} 1024 768 id)
execute_process(COMMAND xdotool windowmove ${id} 200 150 RESULT_VARIABLE moved)
if(NOT moved EQUAL 0)
  message(FATAL_ERROR "xdotool could not move the window")
endif()
x11_game_window_at(200 150 1024 768 id)
e2e_stop("${SCRATCH}" first rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/first.out" out)
  message(FATAL_ERROR "the first run exited with ${rc}:\n${out}")
endif()
x11_expect_same_image("${SCRATCH}/client.png" "${SCRATCH}/first.png")
math(EXPR want_x "200 - ${client_dx}")
math(EXPR want_y "150 - ${client_dy}")
e2e_registry_get("${SCRATCH}" PreferredX px)
e2e_registry_get("${SCRATCH}" PreferredY py)
if(NOT px STREQUAL "${want_x}" OR NOT py STREQUAL "${want_y}")
  message(FATAL_ERROR "preferred position ${px}, ${py} saved; expected ${want_x}, ${want_y}")
endif()

# Next start: the window opens where it was left, and a music volume of 57 is read back as 0.57
# and written back as 57 (rounded, so that a volume does not creep down at every start).
e2e_registry_set("${SCRATCH}" MusicVolume 57)
file(REMOVE "${SCRATCH}/trace.txt")
e2e_start("${SCRATCH}" second ON_X)
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window of the second run")
x11_game_window_at(200 150 1024 768 id)
e2e_stop("${SCRATCH}" second rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/second.out" out)
  message(FATAL_ERROR "the second run exited with ${rc}:\n${out}")
endif()
e2e_registry_get("${SCRATCH}" MusicVolume music)
if(NOT music STREQUAL "57")
  message(FATAL_ERROR "MusicVolume ${music} after a start with 57")
endif()

# A preferred position off the work area is held 4 pixels inside it: right and bottom ends at
# 4 pixels from the edge, left and top at 4 pixels from it.
foreach(place "5000;-300;566;4" "-80;2000;4;403")
  list(GET place 0 px)
  list(GET place 1 py)
  list(GET place 2 outer_x)
  list(GET place 3 outer_y)
  e2e_registry_set("${SCRATCH}" PreferredX ${px})
  e2e_registry_set("${SCRATCH}" PreferredY ${py})
  file(REMOVE "${SCRATCH}/trace.txt")
  e2e_start("${SCRATCH}" held ON_X)
  e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window at ${px}, ${py}")
  math(EXPR left "${outer_x} + ${client_dx}")
  math(EXPR top "${outer_y} + ${client_dy}")
  x11_game_window_at(${left} ${top} 1024 768 id)
  e2e_stop("${SCRATCH}" held rc)
  if(NOT rc EQUAL 0)
    file(READ "${SCRATCH}/held.out" out)
    message(FATAL_ERROR "the run at ${px}, ${py} exited with ${rc}:\n${out}")
  endif()
endforeach()
