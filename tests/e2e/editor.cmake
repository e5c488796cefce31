# The scene editor in the real game, headless on the manual clock, on a copy of the program folder,
# from a profile the profile tool resumed at the hall (tests/e2e/data/editor.demo): developer mode,
# F6 opens the editor over the hall, a click selects the chest in the editor's copy, the "Color"
# block opens, F6 closes it, F6 and Escape open and close it again. The run exits 0 and replays to
# the same frames; once closed, the hall draws what a run without the editor draws, the profile
# keeps what that run keeps and the program folder's scene files stay as built. F6 without
# developer mode draws the frames of a run without the key.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)

# The demo with the editor, without it (the lines marked "editor" left out), and with a bare F6.
file(STRINGS ${DATA_DIR}/editor.demo lines ENCODING UTF-8)
set(plain "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "# editor$")
    string(APPEND plain "${line}\n")
  endif()
endforeach()
file(WRITE "${WORK_DIR}/plain.demo" "${plain}")
string(REPLACE "1500 point" "750 key-down 117\n760 key-up 117\n1500 point" bare "${plain}")
file(WRITE "${WORK_DIR}/bare_f6.demo" "${bare}")
e2e_demo_compile(${DATA_DIR}/editor.demo "${game}" "${WORK_DIR}/editor.dmo")
e2e_demo_compile("${WORK_DIR}/plain.demo" "${game}" "${WORK_DIR}/plain.dmo")
e2e_demo_compile("${WORK_DIR}/bare_f6.demo" "${game}" "${WORK_DIR}/bare_f6.dmo")

# F11 at: the hall before the editor, the chest selected, the "Color" block open, the hall after.
program_screenshot_keys("${WORK_DIR}/shots.txt" 690 990 1290 1590)

# One playback of <demo> in the scratch folder <name>, from a profile resumed at the hall.
function(editor_play name demo)
  e2e_scratch(${name})
  e2e_profile("${SCRATCH}" rc out create Tester)
  e2e_profile("${SCRATCH}" rc2 out2 set Main LastScene scene:hall)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "${name}: the profile could not be prepared (${rc}, ${rc2}): ${out} ${out2}")
  endif()
  program_run("${SCRATCH}" "${game}" rc out
    ENV "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_INPUT_SCRIPT=${WORK_DIR}/shots.txt"
    ARGS -play "-demofile=${WORK_DIR}/${demo}.dmo")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${rc}:\n${out}")
  endif()
  program_expect_nothing_missing("${SCRATCH}" "${name}")
endfunction()

# The mean colour "r g b" of a 4x4 square of an F11 shot of <scratch>.
function(editor_shot_rgb scratch n x y out)
  e2e_mean_rgb("${scratch}/data/Lanternmoor/_screenshots/image${n}.png" ${x} ${y} rgb)
  set(${out} "${rgb}" PARENT_SCOPE)
endfunction()

function(editor_expect_rgb scratch n x y expected what)
  editor_shot_rgb("${scratch}" ${n} ${x} ${y} rgb)
  if(NOT rgb STREQUAL expected)
    message(FATAL_ERROR "${what}: (${x}, ${y}) of shot ${n} is \"${rgb}\", not \"${expected}\"")
  endif()
endfunction()

editor_play(with editor)
set(with "${WORK_DIR}/with")
editor_play(replay editor)
e2e_expect_same_hashes("${with}/hashes.txt" "${WORK_DIR}/replay/hashes.txt" "the replay with the editor")
editor_play(without plain)
set(without "${WORK_DIR}/without")
editor_play(bare_f6 bare_f6)
e2e_expect_same_hashes("${without}/hashes.txt" "${WORK_DIR}/bare_f6/hashes.txt" "F6 without developer mode")

# Open: the "Items" header's grey at the top of the column, the chest's line of the list selected,
# the copy where the scene was (its back wall as the hall's); the hall before had its own wall
# there, and the column's place showed the scene.
editor_shot_rgb("${with}" 1 880 8 before_header)
editor_expect_rgb("${with}" 2 880 8 "135 135 135" "the Items header")
editor_shot_rgb("${with}" 2 900 68 chest_line)
editor_shot_rgb("${with}" 2 900 86 door_line)
if(before_header STREQUAL "135 135 135" OR chest_line STREQUAL door_line)
  message(FATAL_ERROR "the editor did not open or select the chest: header before ${before_header}, "
    "the chest's line ${chest_line}, the door's ${door_line}")
endif()
# The "Color" block opened: the R slider's track where the rows below were.
editor_shot_rgb("${with}" 2 880 615 closed_color)
editor_shot_rgb("${with}" 3 880 615 open_color)
if(closed_color STREQUAL open_color)
  message(FATAL_ERROR "the Color block did not open: ${open_color} at its R slider")
endif()

# Closed: the hall as the run without the editor draws it at the same update, to the screen's last
# column and row. Left out: the hint compass, whose charge does not run on while the editor's copy
# is the current level.
foreach(run with without)
  execute_process(COMMAND convert "${WORK_DIR}/${run}/data/Lanternmoor/_screenshots/image4.png"
    -fill black -draw "rectangle 930,628 975,673" "${WORK_DIR}/${run}_closed.png"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "no F11 shot of the hall after the editor in ${run}")
  endif()
endforeach()
execute_process(COMMAND compare -metric AE "${WORK_DIR}/with_closed.png" "${WORK_DIR}/without_closed.png" null:
  ERROR_VARIABLE differ RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "after the editor the hall differs from the run without it in ${differ} pixels")
endif()

# The player's progress is the run without the editor's; the chest's click ran no close-up.
foreach(key "Scenes;hall" "Main;LastScene")
  list(GET key 0 section)
  list(GET key 1 name)
  e2e_profile("${with}" rc value get ${section} ${name})
  e2e_profile("${without}" rc2 expected get ${section} ${name})
  if(NOT rc EQUAL rc2 OR NOT value STREQUAL expected)
    message(FATAL_ERROR "[${section}] ${name} after the editor is \"${value}\" (${rc}), without it \"${expected}\" (${rc2})")
  endif()
endforeach()

# The editor writes nothing under the program folder: the scene files stay as built.
get_filename_component(built "${PROGRAM}" DIRECTORY)
foreach(file data/scenes/hall.xml data/scenes/hall/layers.ini)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${game}/${file}" "${built}/${file}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "a run with the editor changed ${file} of the program folder")
  endif()
endforeach()
# The editor's own file holds only what the copies changed (nothing a selection changes), and
# only what the copy of the hall had when written; a run without the editor writes none.
set(editor_file "${with}/data/Lanternmoor/editor/scenes.ini")
if(EXISTS "${editor_file}")
  file(READ "${editor_file}" text)
  e2e_expect_contains("${text}" "[Scenes]" "the editor file")
  e2e_expect_contains("${text}" "hall=<Scene" "the editor file")
endif()
if(EXISTS "${without}/data/Lanternmoor/editor")
  message(FATAL_ERROR "a run without the editor wrote ${without}/data/Lanternmoor/editor")
endif()
e2e_count_hashes("${with}/hashes.txt" count distinct)
message(STATUS "the editor over the hall: ${count} frame hashes, ${distinct} different, equal in the replay")
