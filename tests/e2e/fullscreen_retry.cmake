# A desktop no larger than the game leaves full screen as the only mode: when setting it fails,
# the program keeps running and sets it up again from its draw steps until it takes.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(fullscreen_retry)
# Start-up's mode set and the first retry fail, the second retry takes.
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=3000 PAVO_DESKTOP=1024x768x32@60
  PAVO_DDRAW_FAIL=SetDisplayMode:DDERR_UNSUPPORTEDMODE*2 PAVO_FRAME_DUMP=${SCRATCH}/frame.png)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lanternmoor exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
if(trace MATCHES "message box")
  message(FATAL_ERROR "a box was shown:\n${trace}")
endif()
string(REGEX MATCHALL "Display is " attempts "${out}")
list(LENGTH attempts count)
if(count LESS 3)
  message(FATAL_ERROR "${count} full-screen mode sets, expected at least 3:\n${out}")
endif()
e2e_expect_contains("${out}" "Draw buffer is       1024 x  768" "debugger output")
if(NOT EXISTS "${SCRATCH}/frame.png")
  message(FATAL_ERROR "no frame was presented")
endif()
e2e_expect_game_speed("${out}" "after the retries")
