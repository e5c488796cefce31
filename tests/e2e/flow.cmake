# Play in a whole program (board_probe -play): headless on the manual clock, the game started as it
# is after its title. A fresh profile runs the start scene's start action, whose movie ends in the
# scene (a missing movie file ends at once), adds progress, cross-fades into the yard and opens a
# close-up there; the program is closed mid-scene with the close-up open, and the profile keeps
# the place, the progress, the level records and the close-up. Two such runs draw the same frames.
# Then: resuming at the saved scene, at a movie location with its action, the credits movie
# making the game complete so the next Play shows the final movie, a place whose scene is gone
# (the start scene instead), and locations that cannot be shown (each logged once, the player left
# on no board, exit 0, the profile unchanged by the exit).
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

function(flow_content scratch)
  foreach(scene hold yard)
    e2e_layerset(${DATA_DIR}/popup_probe.layers ${scratch}/data/scenes/${scene})
    file(COPY_FILE ${DATA_DIR}/flow_${scene}.xml ${scratch}/data/scenes/${scene}.xml)
  endforeach()
  e2e_layerset(${DATA_DIR}/popup_interface.layers ${scratch}/data/gui/interface)
  e2e_layerset(${DATA_DIR}/popup_ramka.layers ${scratch}/data/gui/ramka)
  file(MAKE_DIRECTORY "${scratch}/res")
  file(WRITE "${scratch}/res/game.ini" "[Game]\nStartScene=hold\nCreateDeveloperProfile=1\n[Clusters]\nhome=hold,yard\n")
endfunction()

# A run on the scratch folder (content made when missing); OUT gets the output.
function(flow_run scratch close_at out_var)
  if(NOT EXISTS "${scratch}/data/scenes/hold.xml")
    flow_content("${scratch}")
  endif()
  e2e_probe_run("${scratch}" "${DATA_DIR}/flow_input.txt" ${close_at} out ARGS -play ${ARGN})
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The boards the run showed, in order ("Movie intro;Game hold;...").
function(flow_boards out_text result)
  string(REGEX MATCHALL "probe: board [A-Za-z]+ [^ ]* at" lines "${out_text}")
  set(boards "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "probe: board ([A-Za-z]+) ([^ ]*) at" "\\1 \\2" board "${line}")
    string(STRIP "${board}" board)
    list(APPEND boards "${board}")
  endforeach()
  set(${result} "${boards}" PARENT_SCOPE)
endfunction()

function(flow_expect_boards out_text expected what)
  flow_boards("${out_text}" boards)
  if(NOT boards STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: boards \"${boards}\", expected \"${expected}\":\n${out_text}")
  endif()
endfunction()

# The one profile file's text.
function(flow_profile scratch out)
  file(GLOB files "${scratch}/data/*/profiles/*.prf" "${scratch}/data/*/*/profiles/*.prf")
  list(LENGTH files count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one profile file under ${scratch}/data, found: ${files}")
  endif()
  file(READ "${files}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(flow_expect_profile scratch needle what)
  flow_profile("${scratch}" text)
  e2e_expect_contains("${text}" "${needle}" "${what}")
endfunction()

# A fresh game, closed 4 s in: the movie, the scene, the yard with the close-up open.
e2e_scratch(fresh)
set(fresh "${SCRATCH}")
flow_run("${fresh}" 4000 out)
flow_expect_boards("${out}" "Movie intro;Game hold;Game yard" "fresh game")
flow_expect_profile("${fresh}" "LastScene=scene:yard" "fresh game")
flow_expect_profile("${fresh}" "Progress=0.0454545" "fresh game")
flow_expect_profile("${fresh}" "hold=0,0.000" "fresh game")
# (The yard was entered by a script's exit, not through the scenario: it has no record yet.)
flow_expect_profile("${fresh}" "niche" "the close-up open at the close")

e2e_scratch(fresh_again)
flow_run("${SCRATCH}" 4000 out2)
e2e_expect_same_frames("${fresh}" "${SCRATCH}")

# Play again on that profile: straight into the yard, no movie, no new progress.
flow_run("${fresh}" 1500 out)
flow_expect_boards("${out}" "Game yard" "resume at a scene")
flow_expect_profile("${fresh}" "Progress=0.0454545" "resume at a scene")

# A movie location: the movie, then its return scene, where its action runs.
e2e_scratch(movie)
flow_run("${SCRATCH}" 1500 out -location=movie:intro,yard,act,yard)
flow_expect_boards("${out}" "Movie intro;Game yard" "resume at a movie")
flow_expect_profile("${SCRATCH}" "Progress=0.0454545" "the movie's action")
flow_expect_profile("${SCRATCH}" "LastScene=scene:yard" "the movie's return scene")

# The credits movie completes the game; the next Play shows the final movie whatever the place.
e2e_scratch(complete)
set(complete "${SCRATCH}")
flow_run("${complete}" 1500 out -location=movie:mov_22,hold,,)
flow_expect_profile("${complete}" "IsGameComplete=1" "the credits movie")
flow_run("${complete}" 1500 out)
flow_boards("${out}" boards)
list(GET boards 0 second)
if(NOT second STREQUAL "Movie final")
  message(FATAL_ERROR "a complete game played \"${boards}\", not the final movie:\n${out}")
endif()

# A place whose scene file is gone (a content update removed it): the start scene instead, with a
# line naming the scene that is gone.
foreach(location "scene:missing" "movie:intro,missing,,")
  e2e_scratch(gone)
  flow_run("${SCRATCH}" 1500 out "-location=${location}")
  flow_expect_boards("${out}" "Game hold" "location ${location}")
  e2e_expect_contains("${out}" "Play: scene \"missing\" is gone" "location ${location}")
  flow_expect_profile("${SCRATCH}" "LastScene=scene:hold" "location ${location}")
endforeach()

# Locations that cannot be shown.
set(bad_locations
  "scene:../hold" "scene:" "scene:a/b" "movie:../intro,hold,,"
  "movie:intro,../hold,," "movie:intro,hold,act,../yard" "bogus:hold" "nocolon")
set(n 0)
foreach(location IN LISTS bad_locations)
  math(EXPR n "${n} + 1")
  e2e_scratch(bad${n})
  flow_run("${SCRATCH}" 1000 out "-location=${location}")
  flow_expect_boards("${out}" "" "location ${location}")
  string(REGEX MATCHALL "Play[^\n]*" logged "${out}")
  list(LENGTH logged count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "location ${location}: ${count} log lines about Play:\n${out}")
  endif()
  # Every value the profile held is still there (the exit may add empty keys of its own).
  flow_profile("${SCRATCH}" after)
  file(STRINGS "${SCRATCH}/profile-before.prf" before)
  string(REPLACE "\n" ";" after_lines "${after}")
  foreach(line IN LISTS before)
    if(line MATCHES "^CRC=" OR line STREQUAL "")
      continue()
    endif()
    list(FIND after_lines "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "location ${location}: the exit changed \"${line}\":\n${after}")
    endif()
  endforeach()
endforeach()
