# The game on a real X server (run by xvfb.sh, a 1600 x 1200 screen with a white root): a desktop
# larger than the game gives the window the player chose, placed where the main window belongs;
# the screen shows the presented frame there pixel for pixel; a window moved by hand is kept
# for the next starts, which also read the volumes back, and a window nobody moved stays where it
# opened; under a window manager a window closed with its close button opens where it was left,
# start after start; a position off the work area is held inside it.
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
# WINDOW_MANAGER=openbox: the same under a manager that draws frames, whose placement of a new
# window is no move by the player.
if(WINDOW_MANAGER STREQUAL "openbox")
  x11_start_openbox("${SCRATCH}")
elseif(WINDOW_MANAGER)
  message(FATAL_ERROR "unknown WINDOW_MANAGER ${WINDOW_MANAGER}")
endif()

# Starts the game as run <name>, waits until its client area is at x, y, ends it and checks that
# it ended well.
function(window_start_at name x y)
  file(REMOVE "${SCRATCH}/trace.txt")
  e2e_start("${SCRATCH}" ${name} ON_X)
  e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window of run ${name}")
  x11_game_window_at(${x} ${y} 1024 768 id)
  e2e_stop("${SCRATCH}" ${name} rc)
  if(NOT rc EQUAL 0)
    file(READ "${SCRATCH}/${name}.out" out)
    message(FATAL_ERROR "run ${name} exited with ${rc}:\n${out}")
  endif()
endfunction()

function(window_expect_preferred x y what)
  e2e_registry_get("${SCRATCH}" PreferredX px)
  e2e_registry_get("${SCRATCH}" PreferredY py)
  if(NOT px STREQUAL "${x}" OR NOT py STREQUAL "${y}")
    message(FATAL_ERROR "preferred position ${px}, ${py} saved ${what}; expected ${x}, ${y}")
  endif()
endfunction()

# First start: no preferred position, so the window is centred across the work area and its top
# lies at 0.382 of the free height.
e2e_start("${SCRATCH}" first ON_X ENV "PAVO_FRAME_DUMP=${SCRATCH}/first.png" "PAVO_FRAME_HOLD=${SCRATCH}/hold")
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window")
math(EXPR left "(1600 - ${outer_w}) / 2 + ${client_dx}")
# (int)(0.382 * (1200 - 793)) = (int)155.474
math(EXPR top "155 + ${client_dy}")
x11_game_window_at(${left} ${top} 1024 768 id)

# The screen shows the presented picture in the client area (the root around it stays white).
# The title animates: the picture is held still for the photograph.
file(TOUCH "${SCRATCH}/hold")
e2e_wait_for("${SCRATCH}/trace.txt" "display: frame held" "the held frame")
x11_screen_shows("${SCRATCH}/screen.png" "${SCRATCH}/hold.png" ${left} ${top} 1024 768)
x11_crop("${SCRATCH}/screen.png" "${SCRATCH}/client.png" ${left} ${top} 1024 768)
e2e_stop("${SCRATCH}" first rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/first.out" out)
  message(FATAL_ERROR "the first run exited with ${rc}:\n${out}")
endif()
x11_expect_same_image("${SCRATCH}/client.png" "${SCRATCH}/first.png")
# Nobody moved the window: it stays centred, start after start.
window_expect_preferred(-1 -1 "by a run without a move")
window_start_at(centred ${left} ${top})
window_expect_preferred(-1 -1 "by the second run without a move")

# Moved by hand: the new place is kept as the preferred position. (The window is looked up again:
# the one found first may have been a window SDL replaced while setting it up.) A window manager
# takes the target as the place of its frame, so the client lands where the manager puts it.
# The trace of the run before says "show window" too: only this run's may end the wait.
file(REMOVE "${SCRATCH}/trace.txt")
e2e_start("${SCRATCH}" moved ON_X)
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window of the run to move")
x11_game_window_at(${left} ${top} 1024 768 id)
execute_process(COMMAND xdotool windowmove ${id} 200 150 RESULT_VARIABLE moved)
if(NOT moved EQUAL 0)
  message(FATAL_ERROR "xdotool could not move the window")
endif()
if(WINDOW_MANAGER)
  x11_game_window_moved_from(${left} ${top} 1024 768 moved_x moved_y)
else()
  set(moved_x 200)
  set(moved_y 150)
endif()
x11_game_window_at(${moved_x} ${moved_y} 1024 768 id)
e2e_stop("${SCRATCH}" moved rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/moved.out" out)
  message(FATAL_ERROR "the run moved by hand exited with ${rc}:\n${out}")
endif()
math(EXPR want_x "${moved_x} - ${client_dx}")
math(EXPR want_y "${moved_y} - ${client_dy}")
window_expect_preferred(${want_x} ${want_y} "after a move by hand")

# The next starts open the window where it was left, each at the same place; a music volume of
# 57 is read back as 0.57 and written back as 57 (rounded, so that a volume does not creep down
# at every start).
e2e_registry_set("${SCRATCH}" MusicVolume 57)
foreach(run kept kept_again)
  window_start_at(${run} ${moved_x} ${moved_y})
  window_expect_preferred(${want_x} ${want_y} "by run ${run}")
endforeach()
e2e_registry_get("${SCRATCH}" MusicVolume music)
if(NOT music STREQUAL "57")
  message(FATAL_ERROR "MusicVolume ${music} after a start with 57")
endif()

# Under a window manager, closed with the title bar's close button (the manager asks the window
# to close): each next start opens the window where it was left, three times over.
if(WINDOW_MANAGER)
  foreach(run closed_once closed_twice closed_thrice)
    file(REMOVE "${SCRATCH}/trace.txt")
    e2e_start("${SCRATCH}" ${run} ON_X)
    e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window of run ${run}")
    x11_game_window_at(${moved_x} ${moved_y} 1024 768 id)
    x11_click_close_button(${id})
    e2e_wait_for("${SCRATCH}/${run}.rc" "\n" "run ${run} to end after a click on its close button")
    file(READ "${SCRATCH}/${run}.rc" rc)
    string(STRIP "${rc}" rc)
    if(NOT rc EQUAL 0)
      file(READ "${SCRATCH}/${run}.out" out)
      message(FATAL_ERROR "run ${run} closed with its close button exited with ${rc}:\n${out}")
    endif()
    window_expect_preferred(${want_x} ${want_y} "by run ${run}, closed with its close button")
  endforeach()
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
  math(EXPR left "${outer_x} + ${client_dx}")
  math(EXPR top "${outer_y} + ${client_dy}")
  window_start_at(held ${left} ${top})
endforeach()
