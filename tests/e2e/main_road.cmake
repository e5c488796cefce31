# The main road of the sample game as a compiled demo (tests/e2e/data/main_road.demo), played by the
# real game, headless on the manual clock, on copies of the program folder: twice in a row and once
# more in a fresh process on fresh folders, on the packed program folder (game-pak) and with the
# Russian texts, each drawing the same frames as the others of its kind. The run leaves the player's
# profile, starts the road's sounds, ends its movies, loads everything it asks for and appends nothing
# to the language table. F11 screenshots taken by live keys stay in the build folder.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
program_copy(pak FROM "${PAK_DIR}" NAME game-pak)
program_copy(russian NAME game-ru)
file(COPY_FILE "${russian}/res/lang_ru.ini" "${russian}/res/lang.ini")
e2e_demo_compile(${DATA_DIR}/main_road.demo "${game}" "${WORK_DIR}/road.dmo")

# Live F11 presses while the demo plays: the name dialog, the menu, a subtitle of the intro, the
# hall, the chest's close-up with the pool up and the key taken out, a subtitle of the letter's cut
# scene, the gallery with its lantern lit and the credits showing "Continue".
set(shots name_dialog main_menu subtitle scene popup cut_scene gallery credits)
program_screenshot_keys("${WORK_DIR}/screenshot_keys.txt" 410 590 900 2200 2850 3300 5400 8100)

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

# What the road leaves. The place to resume; the story complete (the last movie marks it).
e2e_profile_get("${first}" Main LastScene last_scene)
# The last movie is where a resumed game would go on.
if(NOT last_scene STREQUAL "movie:mov_22,gallery,lantern.dark_OnClick_02_WaitEnd_00_OnDone,gallery,gallery:lantern")
  message(FATAL_ERROR "LastScene is \"${last_scene}\"")
endif()
e2e_profile_get("${first}" Main IsGameComplete complete)
if(NOT complete STREQUAL "1")
  message(FATAL_ERROR "IsGameComplete is \"${complete}\"")
endif()
# The scenes' saved states: in the hall the padlock opened by the key, the letter taken, the door
# open and the close-up closed again; in the gallery the lantern lit.
function(road_expect_state scene)
  e2e_profile_get("${first}" Scenes ${scene} state)
  foreach(item_state IN LISTS ARGN)
    string(REPLACE ":" ";" pair "${item_state}")
    list(GET pair 0 item)
    list(GET pair 1 wanted)
    string(FIND "${state}" "<Item state=\"${wanted}\" name=\"${item}\"" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the ${scene}'s saved state has no ${item} in state \"${wanted}\": ${state}")
    endif()
  endforeach()
  set(state "${state}" PARENT_SCOPE)
endfunction()
road_expect_state(hall key:pool lock:open letter:pool door:open)
string(FIND "${state}" "draw_fields=\"chest\"" open)
if(NOT open EQUAL -1)
  message(FATAL_ERROR "the hall's saved state still has the chest's close-up open: ${state}")
endif()
road_expect_state(gallery lantern:lit)
# The letter's cut scene added a part of progress.
e2e_profile_get("${first}" Main Progress progress)
if(NOT progress MATCHES "^(0\\.[0-9]*[1-9]|1)")
  message(FATAL_ERROR "Progress is \"${progress}\"")
endif()
# The cluster's pool: the key was used up on the padlock, the letter stays.
e2e_profile_get("${first}" Pools manor pool)
string(FIND "${pool}" "item=\"hall:letter\" item_state=\"pool\"" letter)
string(FIND "${pool}" "hall:key" key)
if(letter EQUAL -1 OR NOT key EQUAL -1)
  message(FATAL_ERROR "the pool should hold the letter and not the key: \"${pool}\"")
endif()
# The road's sounds: the menu's button, the chest, the key turned in the padlock (the use), the
# lantern lit. Taking an item into the pool plays nothing of its own.
foreach(tag buttonPress chest_open key_turn candle_light)
  program_expect_sound("${first}" "${game}" ${tag})
endforeach()
# The three movies (the intro, the letter's cut scene, "mov_22") each played to their end.
file(READ "${first}/trace.txt" trace)
foreach(movie intro letter mov_22)
  string(FIND "${trace}" "movies\\${movie}.dat" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the movie \"${movie}\" never started")
  endif()
endforeach()
string(REGEX MATCHALL "movie: fscommand end" ends "${trace}")
list(LENGTH ends ends)
if(NOT ends EQUAL 3)
  message(FATAL_ERROR "${ends} movie ends in the trace, not 3")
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
