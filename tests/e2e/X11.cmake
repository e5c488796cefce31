# Looking at the X server of DISPLAY from the whole-program tests: the game's window and its
# place, screenshots by ImageMagick's import, and exact image comparisons.

# "x y width height" of a window's client area on the screen ("gone" when it no longer exists).
function(x11_geometry id out)
  execute_process(COMMAND xwininfo -id ${id} OUTPUT_VARIABLE info ERROR_QUIET)
  set(values "")
  foreach(field "Absolute upper-left X" "Absolute upper-left Y" "Width" "Height")
    if(NOT info MATCHES "${field}: *(-?[0-9]+)")
      set(${out} "gone" PARENT_SCOPE)
      return()
    endif()
    list(APPEND values ${CMAKE_MATCH_1})
  endforeach()
  string(REPLACE ";" " " values "${values}")
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# Waits (at most a minute) until the game's visible window has its client area at x, y with that
# size, and gives its id. The window is looked up afresh each time: SDL may replace the X window
# while it sets it up, and the window system applies moves and full screen on its own time.
function(x11_game_window_at x y w h out)
  set(seen "no window")
  foreach(i RANGE 600)
    execute_process(COMMAND xdotool search --onlyvisible --name "^Lanternmoor"
      OUTPUT_VARIABLE ids OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCHALL "[0-9]+" ids "${ids}")
    foreach(id IN LISTS ids)
      x11_geometry(${id} now)
      if(now STREQUAL "${x} ${y} ${w} ${h}")
        set(${out} ${id} PARENT_SCOPE)
        return()
      endif()
      set(seen "window ${id} at ${now}")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  message(FATAL_ERROR "${seen} (x y width height); expected the game's client area at ${x} ${y} ${w} ${h}")
endfunction()

# The number of pixels in which two images differ (ImageMagick's absolute error count).
function(x11_difference a b out)
  execute_process(COMMAND compare -metric AE "${a}" "${b}" null: ERROR_VARIABLE count RESULT_VARIABLE rc)
  string(STRIP "${count}" count)
  if(NOT count MATCHES "^[0-9]+$")
    message(FATAL_ERROR "compare could not compare ${a} with ${b}: ${count}")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# A screenshot of the whole screen once the program has drawn its client area at x, y (the white
# root no longer shows through the whole of it) and two screenshots in a row agree.
function(x11_drawn_screenshot path x y w h)
  set(previous "${path}.previous.png")
  execute_process(COMMAND import -silent -window root "${previous}")
  foreach(i RANGE 150)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
    execute_process(COMMAND import -silent -window root "${path}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "import could not read the screen of $ENV{DISPLAY}")
    endif()
    execute_process(COMMAND convert "${path}" -crop ${w}x${h}+${x}+${y} +repage -format "%[fx:minima]" info:
      OUTPUT_VARIABLE darkest)
    x11_difference("${previous}" "${path}" changed)
    if(changed EQUAL 0 AND NOT darkest STREQUAL "1")
      return()
    endif()
    file(RENAME "${path}" "${previous}")
  endforeach()
  message(FATAL_ERROR "nothing settled in the client area at ${x}, ${y} (${w} x ${h})")
endfunction()

function(x11_crop from to x y w h)
  execute_process(COMMAND convert "${from}" -crop ${w}x${h}+${x}+${y} +repage "${to}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "convert could not crop ${from}")
  endif()
endfunction()

function(x11_expect_same_image a b)
  x11_difference("${a}" "${b}" count)
  if(NOT count EQUAL 0)
    message(FATAL_ERROR "${a} and ${b} differ in ${count} pixels")
  endif()
endfunction()
