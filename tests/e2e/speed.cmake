# Game speed on monitors whose refresh the display does not trust (below 60 Hz or above 100 Hz):
# headless full screen on the manual clock, each run counts 100 +- 1 updates a simulated second,
# whatever rate the presents come at.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

foreach(hz 50 120 144)
  e2e_scratch(speed${hz})
  e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=5000 PAVO_DESKTOP=1024x768x32@${hz})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${hz} Hz: lanternmoor exited with ${rc}:\n${out}")
  endif()
  e2e_stat("${out}" "Seconds" seconds)
  if(NOT seconds EQUAL 5)
    message(FATAL_ERROR "${hz} Hz: the run took ${seconds} simulated seconds, not 5:\n${out}")
  endif()
  e2e_expect_game_speed("${out}" "${hz} Hz")
endforeach()
