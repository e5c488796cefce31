# The main road of the sample game as a compiled demo (tests/e2e/data/main_road.demo), played by the
# real game, headless on the manual clock, on copies of the program folder: twice in a row and once
# more in a fresh process on fresh folders, on the packed program folder (game-pak) and with the
# Russian texts, each drawing the same frames as the others of its kind. The run leaves the player's
# profile, starts the road's sounds, ends its movie, loads everything it asks for and appends nothing
# to the language table. F11 screenshots taken by live keys stay in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
program_copy(pak FROM "${PAK_DIR}" NAME game-pak)
program_copy(russian NAME game-ru)
file(COPY_FILE "${russian}/res/lang_ru.ini" "${russian}/res/lang.ini")
e2e_demo_compile(${DATA_DIR}/main_road.demo "${game}" "${WORK_DIR}/road.dmo")

# Live F11 presses while the demo plays: the name dialog, the menu, a subtitle of the intro, the
# hall and the chest's close-up.
set(shots name_dialog main_menu subtitle scene popup)
program_screenshot_keys("${WORK_DIR}/screenshot_keys.txt" 410 590 900 2200 2800)

# One playback of <folder> into the scratch folder <name> (emptied first).
function(road_play name folder)
  e2e_scratch(${name})
  program_run("${SCRATCH}" "${folder}" rc out
    ENV "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_INPUT_SCRIPT=${WORK_DIR}/screenshot_keys.txt"
    ARGS -play "-demofile=${WORK_DIR}/road.dmo")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${rc}:\n${out}")
  endif()
  program_expect_nothing_missing("${SCRATCH}" "${name}")
  program_expect_player("${SCRATCH}" "${name}")
endfunction()

road_play(play1 "${game}")
set(first "${WORK_DIR}/play1")
e2e_count_hashes("${first}/hashes.txt" count distinct)
if(count LESS 250 OR distinct LESS 100)
  message(FATAL_ERROR "the road drew ${count} frame hashes, ${distinct} different")
endif()

# What the road leaves: the place to resume, the key in the cluster's pool and the open close-up in
# the hall's saved state.
e2e_profile_get("${first}" Main LastScene last_scene)
if(NOT last_scene STREQUAL "scene:hall")
  message(FATAL_ERROR "LastScene is \"${last_scene}\"")
endif()
e2e_profile_get("${first}" Scenes hall hall)
string(FIND "${hall}" "draw_fields=\"chest\"" open)
if(open EQUAL -1)
  message(FATAL_ERROR "the hall's saved state has no open chest: ${hall}")
endif()
e2e_profile_get("${first}" Pools manor pool)
string(FIND "${pool}" "item=\"hall:key\" item_state=\"pool\"" in_pool)
string(FIND "${hall}" "<Item state=\"pool\" name=\"key\"" key_state)
if(in_pool EQUAL -1 OR key_state EQUAL -1)
  message(FATAL_ERROR "the key is not in the pool: [Pools] manor \"${pool}\", hall \"${hall}\"")
endif()
# The road's sounds (the menu's button, the chest) and the intro's end.
foreach(tag buttonPress chest_open)
  program_expect_sound("${first}" "${game}" ${tag})
endforeach()
file(READ "${first}/trace.txt" trace)
string(REGEX MATCHALL "movie: fscommand end" ends "${trace}")
list(LENGTH ends ends)
if(NOT ends EQUAL 1)
  message(FATAL_ERROR "${ends} movie ends in the trace")
endif()
# The game appends a text it misses to its table: the copies' tables stay as the build wrote them.
get_filename_component(built "${PROGRAM}" DIRECTORY)
function(road_expect_table copy shipped)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${copy}/res/lang.ini" "${built}/res/${shipped}"
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "a run on ${copy} appended texts to res/lang.ini")
  endif()
endfunction()
road_expect_table("${game}" lang.ini)

# The screenshots, for a person to look at.
set(screens "${WORK_DIR}/screenshots")
program_keep_screenshots("${first}" "${screens}" ${shots})

# Again in a row, in a fresh process on fresh folders, and packed: the same frames.
foreach(run "play2;${game}" "fresh;${game}" "pak;${pak}")
  list(GET run 0 name)
  list(GET run 1 folder)
  road_play(${name} "${folder}")
  e2e_expect_same_hashes("${first}/hashes.txt" "${WORK_DIR}/${name}/hashes.txt" "${name}")
endforeach()

# In Russian: the same road, twice alike, and the Russian table left as it was shipped.
road_play(russian1 "${russian}")
road_play(russian2 "${russian}")
e2e_expect_same_hashes("${WORK_DIR}/russian1/hashes.txt" "${WORK_DIR}/russian2/hashes.txt" "the Russian replay")
road_expect_table("${russian}" lang_ru.ini)
message(STATUS "the road: ${count} frame hashes, ${distinct} different, equal in every replay; screenshots in ${screens}")
