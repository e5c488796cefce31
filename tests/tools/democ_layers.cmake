# The demo compiler's clicks by layer name: a layer's centre from its index line's position and
# its PNG's size (the index line's size only when there is no PNG), names matched as the game
# matches them (lower-cased, the last section), an offset added; a missing layer, folder or half
# an offset stops the compiler with the script's file and line.
file(REMOVE_RECURSE "${WORK_DIR}")
set(game "${WORK_DIR}/game")
file(MAKE_DIRECTORY "${game}/data/gui/menu/buttons")
execute_process(COMMAND convert -size 100x40 xc:red "${game}/data/gui/menu/buttons/play_in.png" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ImageMagick could not make the layer's picture")
endif()
# play_in's index line claims 0 x 0: the picture's 100 x 40 counts. "ghost" has no picture.
# The first section is not the one the game reads.
file(WRITE "${game}/data/gui/menu/layers.ini"
  "[old]\nbuttons/play_in=900 900 0 0 0 255 1\nstale=1 1 10 10 0 255 1\n"
  "[Menu]\nButtons/Play_in=10 20 0 0 0 255 5\nghost=300 200 50 30 0 255 1\nnowhere=\n")

function(compile script_text rc_var out_var)
  file(WRITE "${WORK_DIR}/script.txt" "${script_text}")
  execute_process(COMMAND ${DEMOC} compile "${WORK_DIR}/script.txt" "${WORK_DIR}/out.dmo" ${game}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${err}" PARENT_SCOPE)
endfunction()

compile("total 100\n5 point data/gui/menu buttons/play_in\n10 click data/gui/menu BUTTONS/PLAY_IN 3 -4\n20 click data/gui/menu ghost\n" rc err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the layer clicks were not compiled (${rc}): ${err}")
endif()
execute_process(COMMAND ${DEMOC} dump "${WORK_DIR}/out.dmo" OUTPUT_VARIABLE dumped RESULT_VARIABLE rc)
string(REGEX REPLACE "^.*total 100\n" "" dumped "${dumped}")
set(expected "5 mouse-to 60 40\n10 mouse-to 63 36\n10 mouse-button down 1\n10 mouse-button up 1\n20 mouse-to 325 215\n20 mouse-button down 1\n20 mouse-button up 1\n")
if(NOT rc EQUAL 0 OR NOT dumped STREQUAL expected)
  message(FATAL_ERROR "the compiled clicks dump as:\n${dumped}\nnot:\n${expected}")
endif()

# Each broken line is reported with its place; nothing is compiled past it.
foreach(case
    "stale|script.txt:2: no layer \"stale\""
    "nowhere|script.txt:2: the layer \"nowhere\" has no position"
    "buttons/play_in 5|script.txt:2: an offset needs dx and dy")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 message)
  compile("total 100\n10 click data/gui/menu ${args}\n" rc err)
  string(FIND "${err}" "${message}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "click ${args}: exit ${rc}, \"${err}\"; expected \"${message}\"")
  endif()
endforeach()
compile("total 100\n10 click data/gui/none play\n" rc err)
string(FIND "${err}" "script.txt:2: no ${game}/data/gui/none/layers.ini" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a missing layout: exit ${rc}, \"${err}\"")
endif()

# An object of a hidden-object picture: its "trash/" layer in the section named after the picture,
# moved by the left top of [Game] "Picture" (corners given right-bottom first here). Scenery is not
# an object, and a game ini without the picture's corners stops the compiler.
file(MAKE_DIRECTORY "${game}/data/hog/study/trash" "${game}/res")
execute_process(COMMAND convert -size 30x20 xc:blue "${game}/data/hog/study/trash/cup.png" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ImageMagick could not make the object's picture")
endif()
file(WRITE "${game}/data/hog/study/layers.ini"
  "[Study]\nback=0 0 1000 576 0 255 0\nTrash/Cup=100 50 0 0 0 255 5\ntrash/cup/shadow=104 58 30 20 0 90 5\n"
  "trash/pen=300 400 10 40 0 255 5\n[other]\ntrash/cup=1 1 2 2 0 255 5\n")
file(WRITE "${game}/res/game.ini" "[Game]\nPicture=500,300,20,10\n")
compile("total 100\n5 hog-point study CUP\n10 hog-click study cup 1 -2\n20 hog-click study pen\n" rc err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the object clicks were not compiled (${rc}): ${err}")
endif()
execute_process(COMMAND ${DEMOC} dump "${WORK_DIR}/out.dmo" OUTPUT_VARIABLE dumped RESULT_VARIABLE rc)
string(REGEX REPLACE "^.*total 100\n" "" dumped "${dumped}")
set(expected "5 mouse-to 135 70\n10 mouse-to 136 68\n10 mouse-button down 1\n10 mouse-button up 1\n20 mouse-to 325 430\n20 mouse-button down 1\n20 mouse-button up 1\n")
if(NOT rc EQUAL 0 OR NOT dumped STREQUAL expected)
  message(FATAL_ERROR "the compiled object clicks dump as:\n${dumped}\nnot:\n${expected}")
endif()
foreach(case
    "study back|no object \"trash/back\" in [study]"
    "study|hog-click needs a picture and an object"
    "nothing cup|no ${game}/data/hog/nothing/layers.ini")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 args)
  list(GET parts 1 message)
  compile("total 100\n10 hog-click ${args}\n" rc err)
  string(FIND "${err}" "script.txt:2: ${message}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "hog-click ${args}: exit ${rc}, \"${err}\"; expected \"${message}\"")
  endif()
endforeach()
file(WRITE "${game}/res/game.ini" "[Game]\nPicture=500,300\n")
compile("total 100\n10 hog-click study cup\n" rc err)
string(FIND "${err}" "script.txt:2: no [Game] \"Picture\" corners" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a game ini without the picture's corners: exit ${rc}, \"${err}\"")
endif()
