# The game records a demo of real (scripted) input and replays it to the same frames: twice, and
# once from a fresh data folder, on the default 1024x768 desktop (where the game is too large for a
# window); and once on a 1600x1200 desktop, where the playback's demo-time overlay is on screen.
# Demos are recorded and played in a window. The game has no board of its own yet, so its frames
# may all be alike; the demo probe's test (demo.cmake) checks replay on frames the input changes.
# The developer mode switch replays from the demo, but F11 is not recorded and a screenshot restarts
# the frame timing, so each playback gets the recording's F11 presses live at the same times.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

file(STRINGS "${DATA_DIR}/game_demo_input.txt" developerKeys
  REGEX "^[0-9]+ key (down|up) F11$")
list(JOIN developerKeys "\n" developerKeys)

foreach(desktop 1024x768x32@60 1600x1200x32@60)
  e2e_scratch(game_demo_${desktop})
  set(recorded "${SCRATCH}")
  set(demo "${SCRATCH}/game.dmo")
  e2e_run("${SCRATCH}" rc out
    ENV PAVO_DESKTOP=${desktop} PAVO_CLOSE_AT=2000 PAVO_INPUT_SCRIPT=${DATA_DIR}/game_demo_input.txt
        PAVO_FRAME_HASHES=${SCRATCH}/record.hashes
    ARGS -record -demofile=${demo})
  if(NOT rc EQUAL 0 OR NOT EXISTS "${demo}")
    message(FATAL_ERROR "${desktop}: the recording failed (${rc}):\n${out}")
  endif()
  if(NOT EXISTS "${SCRATCH}/data/Lanternmoor/_screenshots/image1.png")
    message(FATAL_ERROR "${desktop}: F11 took no screenshot while recording")
  endif()
  e2e_count_hashes("${SCRATCH}/record.hashes" count distinct)
  if(count LESS 15)
    message(FATAL_ERROR "${desktop}: only ${count} frame hashes were written")
  endif()

  if(desktop STREQUAL "1024x768x32@60")
    set(passes 1 2 fresh)
  else()
    set(passes 1)
  endif()
  foreach(pass IN LISTS passes)
    if(pass STREQUAL "fresh")
      e2e_scratch(game_demo_fresh)
    endif()
    file(WRITE "${SCRATCH}/developer_keys.txt" "${developerKeys}\n")
    e2e_run("${SCRATCH}" rc out ENV PAVO_DESKTOP=${desktop} PAVO_FRAME_HASHES=${SCRATCH}/play${pass}.hashes
        PAVO_INPUT_SCRIPT=${SCRATCH}/developer_keys.txt
      ARGS -play -demofile=${demo})
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${desktop}: playback ${pass} failed (${rc}):\n${out}")
    endif()
    e2e_expect_same_hashes("${recorded}/record.hashes" "${SCRATCH}/play${pass}.hashes" "${desktop}: playback ${pass}")
  endforeach()
  message(STATUS "${desktop}: ${count} frame hashes, ${distinct} different, equal in every playback")
endforeach()
