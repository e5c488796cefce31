# The X server taken away while the game shows a message box (run by xvfb.sh, which names its
# server's pid in XVFB_PID): the damaged current profile's box, up in a window. The box's process
# ends without the game's exit handlers, and the game leaves as under any lost display: the box
# unanswered, its log names the loss, its exit path runs (the registry's "InProgress" back to 0)
# and it exits with 1, not through Xlib's error handler.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

e2e_require_own_x_server()

program_copy(game)
e2e_scratch(box)
e2e_profile("${SCRATCH}" rc out create "Мария")
e2e_profile("${SCRATCH}" rc2 out set Main LastScene "scene:workshop")
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the profile tool could not prepare the profile (${rc}, ${rc2})")
endif()
# A value changed behind the game's back: the start shows the damaged profile's box.
set(profile "${SCRATCH}/data/Lanternmoor/profiles/profile0.prf")
file(READ "${profile}" text)
string(REPLACE "LastScene=scene:workshop" "LastScene=scene:gallery" damaged "${text}")
file(WRITE "${profile}" "${damaged}")

e2e_start("${SCRATCH}" run ON_X IN "${game}")
# The box is up once the server lists a viewable window with its caption.
set(shown FALSE)
foreach(i RANGE 2400)
  execute_process(COMMAND xwininfo -root -tree OUTPUT_VARIABLE tree ERROR_QUIET)
  string(REGEX MATCH "(0x[0-9a-f]+) \"Error!\"" box "${tree}")
  if(box)
    execute_process(COMMAND xwininfo -id ${CMAKE_MATCH_1} OUTPUT_VARIABLE state ERROR_QUIET)
    if(state MATCHES "IsViewable")
      set(shown TRUE)
      break()
    endif()
  endif()
  if(EXISTS "${SCRATCH}/run.rc")
    break()
  endif()
  execute_process(COMMAND sleep 0.1)
endforeach()
if(NOT shown)
  file(READ "${SCRATCH}/run.out" out)
  message(FATAL_ERROR "the damaged profile's box never showed:\n${out}")
endif()

e2e_take_display_away("${SCRATCH}" run "under a box" out)
e2e_expect_absent("${out}" "the game's output after its display went under a box"
  "X Error of failed request" "the program ends now")
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "display lost -> WM_CLOSE" "the trace")
e2e_expect_contains("${trace}" "\"InProgress\" = REG_DWORD 0" "the trace (the exit path)")
