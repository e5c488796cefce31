# A quest scene in a whole program (board_probe given a scene name): headless on the manual clock
# and driven by an input script, a click on the lamp starts a wait whose end group lights it. The
# state change shows in the frame dump of a run that ends right after the wait, not in one that
# ends just before; two runs draw the same frames.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

# The program's folder: the scene file and its layer set made by the content generator.
function(scene_run name close_at dir_var out_var)
  e2e_scene_run(${name} ${close_at} dir out SCENE probe XML scene_probe.xml INPUT scene_probe_input.txt
    LAYERS scene_probe.layers data/scenes/probe)
  set(${dir_var} "${dir}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The colour of the lamp's middle in a frame dump.
function(scene_lamp png out)
  e2e_mean_rgb("${png}" 158 118 value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

scene_run(first 3000 first out)
scene_run(second 3000 second out2)
e2e_expect_same_frames("${first}" "${second}")
e2e_probe_time("${out}" "start" started)
e2e_probe_time("${out}" "item lamp state off" shown)
e2e_probe_time("${out}" "item lamp state on" lit)
# Script times count from the process start, the clock from its own origin: the wait is half a
# second of updates after the click.
math(EXPR earliest "${started} + 1010 + 500")
if(lit LESS earliest)
  message(FATAL_ERROR "the lamp lit at ${lit} ms, before the wait could end (${earliest}):\n${out}")
endif()
scene_lamp("${first}/frame.png" late)
if(NOT late STREQUAL "255 255 0")
  message(FATAL_ERROR "the lit lamp is not in the frame: ${late}")
endif()

# The close is handled before the update of its step. Ended in the step after the one that lights
# the lamp: lit at the same time, and in the last frame. Ended in the step that would light it:
# still unlit, and the state change never happened.
math(EXPR at_lit "${lit} - ${started} + 10")
scene_run(at_lit ${at_lit} at_lit_dir out3)
string(FIND "${out3}" "item lamp state on at ${lit}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "a run ending at ${at_lit} did not light the lamp at ${lit}:\n${out3}")
endif()
scene_lamp("${at_lit_dir}/frame.png" lamp)
if(NOT lamp STREQUAL "255 255 0")
  message(FATAL_ERROR "the lamp lit at the close is not in the frame: ${lamp}")
endif()
math(EXPR before_lit "${at_lit} - 10")
scene_run(before ${before_lit} before_dir out4)
string(FIND "${out4}" "item lamp state on" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the lamp lit before the wait ended:\n${out4}")
endif()
scene_lamp("${before_dir}/frame.png" unlit)
if(NOT unlit MATCHES "^[0-9]+ 0 0$" OR unlit STREQUAL "0 0 0")
  message(FATAL_ERROR "the unlit lamp (dark red) is not in the frame: ${unlit}")
endif()
