# The shell demo (tests/e2e/data/shell.demo) in a window on a real X server (run by xvfb.sh, a
# 1600 x 1200 screen), on the manual clock: cut before the next step, it leaves the game on the
# main menu with "Мария", on the profile screen and on the options panel; each is held still and
# photographed, and the window's client area equals the PAVO_FRAME_DUMP frame pixel for pixel.
# The window draws the frames a headless playback draws. The photographs stay in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
program_headless_play("${game}" ${DATA_DIR}/shell.demo "${WORK_DIR}/shell.dmo" headless headless)

set(screens "${WORK_DIR}/screenshots")
file(REMOVE_RECURSE "${screens}")
file(MAKE_DIRECTORY "${screens}")
# Each screen, and the update of the demo's next step (cut there).
foreach(screen "main_menu;600" "profiles;700" "options;1000")
  list(GET screen 0 name)
  list(GET screen 1 until)
  program_window_shot("${game}" ${DATA_DIR}/shell.demo ${until} "${screens}/${name}.png" "${headless}/hashes.txt")
endforeach()
