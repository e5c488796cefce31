# The movie board in a whole program (board_probe -play at a movie location): headless on the
# manual clock. A timeline movie paints its picture, rings a bell and shows a subtitled line for
# its time; the frame dumped while the line shows has it in white inside [Game] MovieTextRect over
# the movie's picture. Once the movie says "end" (seen in the trace's "movie:" lines) the player is
# in the return scene, which the profile keeps as the place.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

function(movie_content scratch)
  e2e_layerset(${DATA_DIR}/popup_probe.layers ${scratch}/data/scenes/hold)
  file(COPY_FILE ${DATA_DIR}/flow_hold.xml ${scratch}/data/scenes/hold.xml)
  e2e_layerset(${DATA_DIR}/popup_interface.layers ${scratch}/data/gui/interface)
  e2e_layerset(${DATA_DIR}/popup_ramka.layers ${scratch}/data/gui/ramka)
  file(MAKE_DIRECTORY "${scratch}/res/movies" "${scratch}/data/properties" "${scratch}/data/images"
    "${scratch}/data/sound")
  file(COPY_FILE ${DATA_DIR}/movie_intro.dat ${scratch}/res/movies/intro.dat)
  file(COPY_FILE ${DATA_DIR}/movie_lang.ini ${scratch}/res/lang.ini)
  file(COPY_FILE ${DATA_DIR}/movie_resources.xml ${scratch}/data/properties/resources.xml)
  file(WRITE "${scratch}/res/game.ini"
    "[Game]\nStartScene=hold\nCreateDeveloperProfile=1\nMovieTextRect=10,150,300,80\n[Clusters]\nhome=hold\n")
  file(WRITE "${scratch}/res/sounds.ini" "[sounds]\nbell=bell\n")
  execute_process(COMMAND convert -size 4x4 xc:gray50 "${scratch}/data/images/dot.png" RESULT_VARIABLE rc1)
  execute_process(COMMAND sox -n -r 44100 -c 1 -b 16 "${scratch}/data/sound/bell.wav" synth 0.1 sine 880
    RESULT_VARIABLE rc2)
  if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "ImageMagick or sox could not make the run's picture and sound")
  endif()
endfunction()

function(movie_run name close_at dir_var out_var)
  e2e_scratch(${name})
  movie_content("${SCRATCH}")
  e2e_probe_run("${SCRATCH}" "${DATA_DIR}/flow_input.txt" ${close_at} out ARGS -play -location=movie:intro,hold,,)
  set(${dir_var} "${SCRATCH}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# How many pixels of a frame's rectangle are white.
function(movie_white png geometry out)
  execute_process(COMMAND convert "${png}" -crop ${geometry} +repage -fill black +opaque white
    -format "%[fx:int(mean*w*h+0.5)]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${png}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Closed while the line shows (it comes half a second in and stays 4 s).
movie_run(subtitle 2500 shown out)
e2e_expect_contains("${out}" "probe: board Movie intro" "the movie location")
string(FIND "${out}" "probe: board Game" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the movie ended before its line had been shown:\n${out}")
endif()
movie_white("${shown}/frame.png" 300x80+10+150 text)
if(text LESS 20)
  message(FATAL_ERROR "no subtitle in the frame (${text} white pixels in the text rectangle)")
endif()
movie_white("${shown}/frame.png" 320x150+0+0 above)
if(NOT above EQUAL 0)
  message(FATAL_ERROR "white outside the text rectangle: ${above} pixels")
endif()
# The movie paints 203050; a 16-bit screen keeps it within a few steps.
e2e_mean_rgb("${shown}/frame.png" 150 60 picture)
string(REPLACE " " ";" channels "${picture}")
set(painted 32 48 80)
foreach(channel expected IN ZIP_LISTS channels painted)
  math(EXPR off "${channel} - ${expected}")
  if(off LESS -4 OR off GREATER 4)
    message(FATAL_ERROR "the movie's picture is not in the frame: ${picture}")
  endif()
endforeach()
file(READ "${shown}/trace.txt" trace)
e2e_expect_contains("${trace}" "movie: fscommand next 1" "the subtitle command")
e2e_expect_contains("${trace}" "dsound play" "the bell of the sound command")

# Closed after the end: the return scene shown and kept as the place; no line left on screen.
movie_run(ended 7000 ended out)
e2e_expect_contains("${out}" "probe: board Game hold" "the return scene after the movie")
file(READ "${ended}/trace.txt" trace)
string(REGEX MATCHALL "movie: [^\n]*" movie_lines "${trace}")
list(FILTER movie_lines INCLUDE REGEX "fscommand end")
list(LENGTH movie_lines ends)
if(NOT ends EQUAL 1)
  message(FATAL_ERROR "expected one \"end\" among the trace's movie lines, found ${ends}:\n${trace}")
endif()
file(GLOB profiles "${ended}/data/*/profiles/*.prf" "${ended}/data/*/*/profiles/*.prf")
file(READ "${profiles}" profile)
e2e_expect_contains("${profile}" "LastScene=scene:hold" "the place after the movie")
