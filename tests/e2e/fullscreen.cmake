# The game on a real X server of 1024 x 768 (run by xvfb.sh), under a window manager, since it is
# what gives a full-screen window the screen: a desktop no larger than the game starts it full
# screen whatever the settings say, and the screen shows the presented frame whole.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)

e2e_scratch(fullscreen)
# The player chose a window last time.
e2e_registry_set("${SCRATCH}" ScreenMode 0)
x11_start_openbox("${SCRATCH}")

e2e_start("${SCRATCH}" game ON_X ENV "PAVO_FRAME_DUMP=${SCRATCH}/frame.png" "PAVO_FRAME_HOLD=${SCRATCH}/hold")
e2e_wait_for("${SCRATCH}/trace.txt" "show window" "the window")
x11_game_window_at(0 0 1024 768 id)
# The title animates: the picture is held still for the photograph.
file(TOUCH "${SCRATCH}/hold")
e2e_wait_for("${SCRATCH}/trace.txt" "display: frame held" "the held frame")
x11_screen_shows("${SCRATCH}/screen.png" "${SCRATCH}/hold.png" 0 0 1024 768)
e2e_stop("${SCRATCH}" game rc)
if(NOT rc EQUAL 0)
  file(READ "${SCRATCH}/game.out" out)
  message(FATAL_ERROR "the run exited with ${rc}:\n${out}")
endif()
x11_expect_same_image("${SCRATCH}/screen.png" "${SCRATCH}/frame.png")
# Full screen is what the run leaves in the settings.
e2e_registry_get("${SCRATCH}" ScreenMode mode)
if(NOT mode STREQUAL "1")
  message(FATAL_ERROR "ScreenMode ${mode} after a run on a 1024 x 768 desktop")
endif()
