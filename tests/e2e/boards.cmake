# The board switch in a whole program (board_probe, on the game application): headless on the
# manual clock and driven by an input script, it switches from the menu board to the game board
# with a page turn, pauses, resumes and leaves the level. Two runs give the same frame hashes; the
# game board's music starts when its transition ends; the pause and the leave show in the frames.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

# The program's folder: layouts made by the content generator, the game ini, the music table and
# one song made by sox.
function(boards_content scratch)
  foreach(board menu game)
    execute_process(COMMAND ${CONTENTGEN} layerset ${DATA_DIR}/boards_${board}.layers ${scratch}/data/gui/${board}
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the layer set ${board} was not written")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${scratch}/res" "${scratch}/data/music")
  file(WRITE "${scratch}/res/game.ini" "[Game]\nScreenFade=1.0\n[ScreenEffect]\nMenuToGame=page\ndefault=fade\n")
  file(WRITE "${scratch}/res/sounds.ini" "[Music]\nMusicList = game.wav\nGame = 0\n")
  execute_process(COMMAND sox -n -r 44100 -c 2 -b 16 ${scratch}/data/music/game.wav synth 20 sine 440 vol 0.5
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sox could not make the song")
  endif()
endfunction()

function(boards_run name close_at rc_var out_var)
  e2e_scratch(${name})
  boards_content("${SCRATCH}")
  e2e_run("${SCRATCH}" rc out ENV "PAVO_INPUT_SCRIPT=${DATA_DIR}/boards_input.txt" "PAVO_CLOSE_AT=${close_at}"
    "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_FRAME_DUMP=${SCRATCH}/frame.png"
    "PAVO_AUDIO_CAPTURE=${SCRATCH}/capture.wav")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${rc}:\n${out}")
  endif()
  set(${rc_var} "${SCRATCH}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The clock time the probe printed for an event ("probe: <what> at <ms>").
function(boards_time text what out)
  string(REGEX MATCH "probe: ${what} at ([0-9]+)" m "${text}")
  if(NOT m)
    message(FATAL_ERROR "no \"${what}\" in:\n${text}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The mean colour of a small square of the frame, as "r g b" (0-255).
function(boards_pixel png x y out)
  execute_process(COMMAND convert "${png}" -crop 4x4+${x}+${y} -resize 1x1! -depth 8 -format "%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${png}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(boards_brightness png out)
  boards_pixel("${png}" 158 198 rgb)
  string(REPLACE " " ";" parts "${rgb}")
  list(GET parts 0 r)
  list(GET parts 1 g)
  list(GET parts 2 b)
  math(EXPR sum "${r} + ${g} + ${b}")
  set(${out} ${sum} PARENT_SCOPE)
endfunction()

# Two whole runs: the same frames, the page turn among them.
boards_run(first 7000 first out)
boards_run(second 7000 second out2)
file(READ "${first}/hashes.txt" hashes1)
file(READ "${second}/hashes.txt" hashes2)
if(NOT hashes1 STREQUAL hashes2)
  message(FATAL_ERROR "two runs of the same input drew different frames")
endif()
boards_time("${out}" "button 1" clicked)
boards_time("${out}" "board Game shown" shown)
boards_time("${out}" "start" started)
boards_time("${out}" "level left" left)
math(EXPR turn "${shown} - ${clicked}")
if(turn LESS 900 OR turn GREATER 1200)
  message(FATAL_ERROR "the page turn took ${turn} ms")
endif()
# The frames during the turn differ from one hash to the next: the page moves.
string(REGEX MATCHALL "[0-9]+ [0-9a-fA-F]+" lines "${hashes1}")
set(turning "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 update)
  list(GET pair 1 hash)
  # Updates run from the start at 10 ms each.
  math(EXPR at "${started} + ${update} * 10")
  if(at GREATER clicked AND at LESS shown)
    list(APPEND turning ${hash})
  endif()
endforeach()
list(LENGTH turning turn_frames)
list(REMOVE_DUPLICATES turning)
list(LENGTH turning distinct)
# (The turn's first frame may still show the page flat.)
math(EXPR moved "${distinct} + 1")
if(turn_frames LESS 5 OR moved LESS turn_frames)
  message(FATAL_ERROR "the page turn drew ${distinct} distinct frames of ${turn_frames}")
endif()
# Script times count from the program's start.
math(EXPR left "${left} - ${started}")
if(left LESS 5400 OR left GREATER 5500)
  message(FATAL_ERROR "the level was left at ${left} ms, not at full black after the click")
endif()

# The game board's playlist starts when its transition ends: silence before, the song after.
# The capture starts with the program's first sound, before any clock time passed.
math(EXPR quiet "(${shown} - ${started} - 20) * 441 / 10")
math(EXPR heard "(${shown} - ${started} + 20) * 441 / 10")
execute_process(COMMAND sox "${first}/capture.wav" -n trim 0 ${quiet}s stat
  ERROR_VARIABLE before RESULT_VARIABLE rc)
execute_process(COMMAND sox "${first}/capture.wav" -n trim ${heard}s 44100s stat
  ERROR_VARIABLE after RESULT_VARIABLE rc2)
string(REGEX MATCH "Maximum amplitude: +([0-9.]+)" m "${before}")
set(loud_before "${CMAKE_MATCH_1}")
string(REGEX MATCH "Maximum amplitude: +([0-9.]+)" m "${after}")
set(loud_after "${CMAKE_MATCH_1}")
if(NOT loud_before STREQUAL "0.000000" OR loud_after STREQUAL "" OR loud_after STREQUAL "0.000000")
  message(FATAL_ERROR "music before the switch ${loud_before}, after it ${loud_after}:\n${before}\n${after}")
endif()

# The frames: the game board, then darkened by the pause overlay, then black at the leave.
boards_run(playing 2900 playing out)
boards_run(paused 3500 paused out)
boards_run(resumed 4500 resumed out)
boards_run(leaving 5400 leaving out)
boards_brightness("${playing}/frame.png" lit)
boards_brightness("${paused}/frame.png" dimmed)
boards_brightness("${resumed}/frame.png" back)
boards_brightness("${leaving}/frame.png" dark)
message(STATUS "brightness: playing ${lit}, paused ${dimmed}, resumed ${back}, leaving ${dark}")
math(EXPR expected_dim "${lit} * 4 / 10")
if(dimmed GREATER expected_dim OR dimmed LESS 1)
  message(FATAL_ERROR "the pause overlay did not darken the board: ${lit} -> ${dimmed}")
endif()
if(NOT back EQUAL lit)
  message(FATAL_ERROR "the board did not come back after resuming: ${lit} -> ${back}")
endif()
if(dark GREATER 6)
  message(FATAL_ERROR "the leave request did not darken the board: ${dark}")
endif()
