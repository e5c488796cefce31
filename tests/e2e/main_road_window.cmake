# The main-road demo (tests/e2e/data/main_road.demo) in a window on a real X server (run by xvfb.sh,
# a 1600 x 1200 screen), on the manual clock: it draws the frames a headless playback draws, and at
# its end the window's client area, photographed, equals the PAVO_FRAME_DUMP frame pixel for pixel.
# The photograph stays in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
program_headless_play("${game}" ${DATA_DIR}/main_road.demo "${WORK_DIR}/road.dmo" headless headless)
# The window plays the road up to the hall after the letter's cut scene, its close-up closed (the
# rest leaves the game).
program_window_shot("${game}" ${DATA_DIR}/main_road.demo 4990 "${WORK_DIR}/window.png" "${headless}/hashes.txt")
