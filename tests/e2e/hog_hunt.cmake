# The hidden-object picture "library" in the real game, headless on the manual clock, from compiled
# demos (tests/e2e/data/hog_*.demo) on a copy of the program folder whose compass charges in 2 s,
# each run on a profile the profile tool puts in the hall:
# - the hunt: four quick misses shake the cursor, the compass's hint, every object found, the won
#   level's trash dialog closed, back in the hall with the book and the quill in the pool; a second
#   replay draws the same frames;
# - the same hunt without the hint (the compass only pointed at) left mid-hunt through the in-game
#   menu and the main menu's exit: it draws the hunt's frames until the compass, other ones after
#   (the hint); the place to resume is the level and the hunt is saved; a restart and Play go back
#   into the level with the same rows found; one more restart, Play and the objects left win it,
#   and the win gives what the uninterrupted hunt's gave (the shelf searched, the pool, the diary's
#   record, the part of progress, the hall as the place), though no quest scene was shown before it.
# F11 screenshots of the board, the hint, the won board, the trash dialog, the hall and the resumed
# board stay in the build folder for a person to look at.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
file(READ "${game}/res/game.ini" ini)
string(REGEX REPLACE "\nHintTime=[^\n]*" "\nHintTime=2" ini "${ini}")
string(FIND "${ini}" "\nHintTime=2\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the copy's game.ini has no [Game] HintTime to shorten")
endif()
file(WRITE "${game}/res/game.ini" "${ini}")

foreach(demo hunt leave resume finish)
  e2e_demo_compile(${DATA_DIR}/hog_${demo}.demo "${game}" "${WORK_DIR}/${demo}.dmo")
endforeach()
# A fresh scratch folder <name> whose player "Мария" stands in the hall (no intro on Play).
function(hog_profile name)
  e2e_scratch(${name})
  e2e_profile("${SCRATCH}" rc out create "Мария")
  e2e_profile("${SCRATCH}" rc2 out2 set Main LastScene scene:hall)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "${name}: the profile tool failed (${rc}, ${rc2}): ${out} ${out2}")
  endif()
  set(SCRATCH "${SCRATCH}" PARENT_SCOPE)
endfunction()

# Plays <demo>.dmo in the scratch folder <scratch>, with F11 presses at the given updates; settings
# in HOG_ENV go into the program's environment.
function(hog_play scratch demo)
  program_screenshot_keys("${scratch}/keys.txt" ${ARGN})
  program_run("${scratch}" "${game}" rc out
    ENV "PAVO_FRAME_HASHES=${scratch}/hashes.txt" "PAVO_FRAME_DUMP=${scratch}/frame.png"
      "PAVO_INPUT_SCRIPT=${scratch}/keys.txt" ${HOG_ENV}
    ARGS -play "-demofile=${WORK_DIR}/${demo}.dmo")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scratch}: exit code ${rc}:\n${out}")
  endif()
  program_expect_nothing_missing("${scratch}" "${scratch}")
endfunction()

function(hog_expect text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no \"${needle}\" in:\n${text}")
  endif()
endfunction()

# The hunt. A screenshot restarts the game's frame timing, so every run of the hunt takes the same
# ones to draw the same frames.
set(screens "${WORK_DIR}/screenshots")
set(shots 440 850 1000 1210 1430)
hog_profile(hunt1)
set(first "${SCRATCH}")
hog_play("${first}" hunt ${shots})
program_keep_screenshots("${first}" "${screens}" board hint won trash_dialog hall)

# The misses' shake moves the system cursor, from the fourth miss on, for its 3 s.
file(STRINGS "${first}/trace.txt" moves REGEX "^setcursorpos ")
list(LENGTH moves moved)
if(moved LESS 100)
  message(FATAL_ERROR "the quick misses moved the cursor ${moved} times")
endif()
# The win: its sound, the shelf searched, the level's objects counted as used, the items in the
# cluster's pool and the hall the place to resume.
program_expect_sound("${first}" "${game}" winCheme)
e2e_profile_get("${first}" Scenes hall hall)
hog_expect("${hall}" "<Item state=\"searched\" name=\"shelf\"" "the hall after the win")
e2e_profile_get("${first}" Pools manor pool)
hog_expect("${pool}" "item=\"hall:book\" item_state=\"pool\"" "the pool after the win")
hog_expect("${pool}" "item=\"hall:quill\" item_state=\"pool\"" "the pool after the win")
e2e_profile_get("${first}" Main LastScene last_scene)
if(NOT last_scene STREQUAL "scene:hall")
  message(FATAL_ERROR "after the hunt LastScene is \"${last_scene}\"")
endif()
e2e_profile("${first}" rc profile_file file)
file(STRINGS "${profile_file}" profile)
e2e_ini_section(profile ispy_library_used section)
set(used "")
foreach(line IN LISTS section)
  if(line MATCHES "=1$")
    list(APPEND used "${line}")
  endif()
endforeach()
list(LENGTH used used_count)
# Seven names on the list: the key, the book (two on the picture), the goblet, the globe, the
# feather, the scroll, the mask.
if(NOT used_count EQUAL 7)
  message(FATAL_ERROR "the profile counts ${used_count} found names, not 7:\n${profile}")
endif()

# A second replay draws every frame, as a watched playback does, and takes the same frames: the
# find list's rows fade in and are struck once per frame drawn, which the first replay, drawing
# only the frames it takes, must still step at every draw step. (The screenshots, taken by live
# keys, may show one update later there: docs/demos.md.)
hog_profile(hunt2)
set(HOG_ENV PAVO_DRAW_EVERY_FRAME=1)
hog_play("${SCRATCH}" hunt ${shots})
unset(HOG_ENV)
e2e_expect_same_hashes("${first}/hashes.txt" "${SCRATCH}/hashes.txt" "the second replay, drawing every frame")
file(SHA256 "${first}/frame.png" first_frame)
file(SHA256 "${SCRATCH}/frame.png" every_frame)
if(NOT first_frame STREQUAL every_frame)
  message(FATAL_ERROR "the last frame differs between the replay drawing what it takes and the one drawing every frame")
endif()
e2e_count_hashes("${first}/hashes.txt" count distinct)

# Left mid-hunt, without the hint: the hunt's frames until the compass, other ones once the hint
# shows (compared up to update 830: the two demos find the same key at 820 and part at 840); the
# place to resume is the level, the hunt saved with one row found.
hog_profile(leave)
set(leave "${SCRATCH}")
hog_play("${leave}" leave 440 850)
program_hashes_until("${first}/hashes.txt" 790 with_until)
program_hashes_until("${leave}/hashes.txt" 790 without_until)
program_hashes_until("${first}/hashes.txt" 830 with_after)
program_hashes_until("${leave}/hashes.txt" 830 without_after)
if(NOT with_until STREQUAL without_until OR with_after STREQUAL without_after)
  message(FATAL_ERROR "the compass click changed nothing, or the runs differ before it")
endif()
e2e_profile_get("${leave}" Main LastScene last_scene)
if(NOT last_scene MATCHES "^hog:library,hall,")
  message(FATAL_ERROR "after leaving mid-hunt LastScene is \"${last_scene}\"")
endif()
e2e_profile_get("${leave}" library_library Notepad rows)
hog_expect("${rows}" "/0" "the saved hunt's rows (one found)")
e2e_profile_get("${leave}" library_library CurrList objects)
# Play again in the same world: inside the level, the same rows found.
hog_play("${leave}" resume 390)
file(COPY_FILE "${leave}/data/Lanternmoor/_screenshots/image2.png" "${screens}/left_board.png")
file(COPY_FILE "${leave}/data/Lanternmoor/_screenshots/image3.png" "${screens}/resumed_board.png")
e2e_profile_get("${leave}" Main LastScene resumed_scene)
e2e_profile_get("${leave}" library_library Notepad resumed_rows)
e2e_profile_get("${leave}" library_library CurrList resumed_objects)
if(NOT resumed_scene STREQUAL last_scene OR NOT resumed_rows STREQUAL rows OR NOT resumed_objects STREQUAL objects)
  message(FATAL_ERROR "the resumed hunt is not the saved one:\n${last_scene}\n${rows}\n${objects}\n---\n"
    "${resumed_scene}\n${resumed_rows}\n${resumed_objects}")
endif()
# The resumed hunt won: the game came back into the level by Play, without the hall shown first.
hog_play("${leave}" finish 390 1000)
file(COPY_FILE "${leave}/data/Lanternmoor/_screenshots/image4.png" "${screens}/finish_board.png")
file(COPY_FILE "${leave}/data/Lanternmoor/_screenshots/image5.png" "${screens}/finish_hall.png")
program_expect_sound("${leave}" "${game}" winCheme)
foreach(value "Main;LastScene" "Main;Progress" "Notebook;manor" "Scenes;hall" "Pools;manor")
  list(GET value 0 section)
  list(GET value 1 key)
  e2e_profile_get("${first}" ${section} ${key} uninterrupted)
  e2e_profile_get("${leave}" ${section} ${key} resumed)
  if(NOT resumed STREQUAL uninterrupted)
    message(FATAL_ERROR "the resumed hunt's win left [${section}] ${key} as\n${resumed}\n"
      "where the uninterrupted hunt left\n${uninterrupted}")
  endif()
endforeach()
e2e_profile_get("${first}" Notebook manor notebook)
hog_expect("${notebook},"  ",3," "the diary after the hunt")
file(READ "${leave}/data/Lanternmoor/log.html" finish_log)
string(FIND "${finish_log}" "no current scene" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the resumed hunt's win logged an action without its scene")
endif()
message(STATUS "the hunt: ${count} frame hashes, ${distinct} different, equal on replay; "
  "the cursor shaken ${moved} times; screenshots in ${screens}")
