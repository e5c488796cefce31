# A first run through the shell screens as a compiled demo (tests/e2e/data/shell.demo), played by
# the real game, headless on the manual clock, on a copy of the program folder: title, skip, the
# first-run name dialog with "Мария", the main menu, the profile screen, the options with the
# music slider moved, exit and yes. Three playbacks (two in a row, one in a fresh process on a
# fresh folder) draw the same frames and leave the same profile; F11 screenshots taken by live
# keys during the playback stay in the build folder for a person to look at. The same input, live,
# stores the volumes in the registry and ends through the exit screen.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
e2e_demo_compile(${DATA_DIR}/shell.demo "${game}" "${WORK_DIR}/shell.dmo")

# Live F11 presses while the demo plays: the name dialog, the menu, the profile screen, the options.
set(shots name_dialog main_menu profiles options)
program_screenshot_keys("${WORK_DIR}/screenshot_keys.txt" 410 590 690 990)

foreach(pass 1 2 fresh)
  if(NOT pass STREQUAL "2")
    e2e_scratch(shell_${pass})
  else()
    # In a row: the same folders, emptied of what the first playback left.
    file(REMOVE_RECURSE "${SCRATCH}/registry" "${SCRATCH}/data")
    file(MAKE_DIRECTORY "${SCRATCH}/registry" "${SCRATCH}/data")
  endif()
  program_run("${SCRATCH}" "${game}" rc out
    ENV "PAVO_FRAME_HASHES=${SCRATCH}/play${pass}.hashes" "PAVO_INPUT_SCRIPT=${WORK_DIR}/screenshot_keys.txt"
    ARGS -play "-demofile=${WORK_DIR}/shell.dmo")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "playback ${pass} exited with ${rc}:\n${out}")
  endif()
  program_expect_clean_run("${SCRATCH}" "playback ${pass}")
  program_expect_player("${SCRATCH}" "playback ${pass}")
  if(pass STREQUAL "1")
    set(first "${SCRATCH}/play1.hashes")
    e2e_count_hashes("${first}" count distinct)
    # Every screen of the run drew frames of its own.
    if(count LESS 110 OR distinct LESS 40)
      message(FATAL_ERROR "playback 1: ${count} frame hashes, ${distinct} different")
    endif()
  else()
    e2e_expect_same_hashes("${first}" "${SCRATCH}/play${pass}.hashes" "playback ${pass}")
  endif()
endforeach()

set(screens "${WORK_DIR}/screenshots")
program_keep_screenshots("${SCRATCH}" "${screens}" ${shots})
message(STATUS "playbacks: ${count} frame hashes, ${distinct} different, equal in each; screenshots in ${screens}")

# Live: the demo's input as real events. The exit screen's yes ends the run (no close was sent),
# and the options wrote the moved music volume beside the untouched ones.
e2e_scratch(shell_live)
execute_process(COMMAND ${DEMOC} dump "${WORK_DIR}/shell.dmo" OUTPUT_FILE "${SCRATCH}/dump.txt" RESULT_VARIABLE rc)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/demo_input.py INPUT_FILE "${SCRATCH}/dump.txt"
  OUTPUT_FILE "${SCRATCH}/input.txt" RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the demo's input could not be written out (${rc}, ${rc2})")
endif()
program_run("${SCRATCH}" "${game}" rc out ENV "PAVO_INPUT_SCRIPT=${SCRATCH}/input.txt" PAVO_CLOSE_AT=60000)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the live run exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
string(FIND "${trace}" "-> WM_CLOSE" closed)
if(NOT closed EQUAL -1)
  message(FATAL_ERROR "the live run did not end through the exit screen; it was closed")
endif()
program_expect_clean_run("${SCRATCH}" "the live run")
program_expect_player("${SCRATCH}" "the live run")
foreach(value "MusicVolume=20" "SfxVolume=30" "AmbientVolume=30" "CustomCursors=1")
  string(REPLACE "=" ";" value "${value}")
  list(GET value 0 name)
  list(GET value 1 expected)
  e2e_registry_get("${SCRATCH}" ${name} stored)
  if(NOT stored STREQUAL expected)
    message(FATAL_ERROR "the live run stored ${name} ${stored}, not ${expected}")
  endif()
endforeach()
