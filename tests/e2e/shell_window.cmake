# The shell demo (tests/e2e/data/shell.demo) in a window on a real X server (run by xvfb.sh, a
# 1600 x 1200 screen), on the manual clock: cut before the next step, it leaves the game on the
# main menu with "Мария", on the profile screen and on the options panel; each is held still and
# photographed, and the window's client area equals the PAVO_FRAME_DUMP frame pixel for pixel.
# The window draws the frames a headless playback draws. The photographs stay in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/X11.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
e2e_scratch(headless)
set(headless "${SCRATCH}")
e2e_demo_compile(${DATA_DIR}/shell.demo "${game}" "${WORK_DIR}/shell.dmo")
program_run("${headless}" "${game}" rc out ENV "PAVO_FRAME_HASHES=${headless}/hashes.txt"
  ARGS -play "-demofile=${WORK_DIR}/shell.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless playback exited with ${rc}:\n${out}")
endif()

set(screens "${WORK_DIR}/screenshots")
file(REMOVE_RECURSE "${screens}")
file(MAKE_DIRECTORY "${screens}")
# Each screen, and the update of the demo's next step (cut there).
foreach(screen "main_menu;600" "profiles;700" "options;1000")
  list(GET screen 0 name)
  list(GET screen 1 until)
  e2e_scratch(${name})
  program_demo_prefix(${DATA_DIR}/shell.demo ${until} "${SCRATCH}/cut.demo")
  e2e_demo_compile("${SCRATCH}/cut.demo" "${game}" "${SCRATCH}/cut.dmo")
  e2e_start("${SCRATCH}" run ON_X IN "${game}"
    ENV PAVO_CLOCK=manual "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_FRAME_DUMP=${SCRATCH}/frame.png"
        "PAVO_FRAME_HOLD=${SCRATCH}/hold"
    ARGS -play "-demofile=${SCRATCH}/cut.dmo")
  # The cut demo has played (and the last step settled) once the frame of its end is hashed.
  math(EXPR last "${until} - 10")
  program_wait_for_update("${SCRATCH}/hashes.txt" ${last})
  file(TOUCH "${SCRATCH}/hold")
  e2e_wait_for("${SCRATCH}/trace.txt" "display: frame held" "the held frame of the ${name}")

  # The game's window: its client area, wherever the window system put it.
  string(TIMESTAMP start "%s")
  set(place "")
  while(place STREQUAL "")
    x11_game_windows(windows)
    foreach(window IN LISTS windows)
      if(window MATCHES "^[0-9]+ (-?[0-9]+) (-?[0-9]+) 1024 768$")
        set(place "${CMAKE_MATCH_1};${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(place STREQUAL "")
      x11_wait_round(${start} "no 1024 x 768 window of the game: ${windows}")
    endif()
  endwhile()
  list(GET place 0 x)
  list(GET place 1 y)
  x11_drawn_screenshot("${SCRATCH}/screen.png" ${x} ${y} 1024 768)
  x11_crop("${SCRATCH}/screen.png" "${screens}/${name}.png" ${x} ${y} 1024 768)
  e2e_stop("${SCRATCH}" run rc)
  if(NOT rc EQUAL 0)
    file(READ "${SCRATCH}/run.out" out)
    message(FATAL_ERROR "the ${name} run exited with ${rc}:\n${out}")
  endif()
  x11_expect_same_image("${screens}/${name}.png" "${SCRATCH}/frame.png")

  # Up to the cut the window drew what the headless playback drew.
  program_hashes_until("${SCRATCH}/hashes.txt" ${last} window)
  program_hashes_until("${headless}/hashes.txt" ${last} expected)
  if(window STREQUAL "" OR NOT window STREQUAL expected)
    message(FATAL_ERROR "the ${name} window drew other frames than the headless playback:\n${window}\n---\n${expected}")
  endif()
endforeach()
