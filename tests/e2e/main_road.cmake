# The main road of the sample game up to its first save point as a compiled demo
# (tests/e2e/data/main_road.demo, also the first segment of the whole-game demo), played by the
# real game, headless on the manual clock, on copies of the program folder. The demo switches
# developer mode on itself and takes its F11 screenshots, which stay in the build folder.
#
# Four processes, each on fresh per-user folders: the whole road on the loose program folder (what
# it leaves, plays, loads and appends), the whole road again on the packed one (the same frames: a
# replay in a fresh process, and the archives read as the loose files), and twice the road up to the
# hall with the Russian texts (the same frames, the Russian table left as shipped).
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)

program_copy(game)
program_copy(pak FROM "${PAK_DIR}" NAME game-pak)
program_copy(russian NAME game-ru)
file(COPY_FILE "${russian}/res/lang_ru.ini" "${russian}/res/lang.ini")
file(COPY "${russian}/lang_ru/" DESTINATION "${russian}")
e2e_demo_compile(${DATA_DIR}/main_road.demo "${game}" "${WORK_DIR}/road.dmo")
# The Russian road ends in the hall after the intro (its subtitles shown) and the hall's shot: the
# window is closed there, and the game saves and exits.
set(russian_until 2210)
program_demo_prefix(${DATA_DIR}/main_road.demo ${russian_until} "${WORK_DIR}/russian.demo")
file(APPEND "${WORK_DIR}/russian.demo" "${russian_until} close\n")
e2e_demo_compile("${WORK_DIR}/russian.demo" "${russian}" "${WORK_DIR}/russian.dmo")

# The F11 presses of the demo: the name dialog, the menu, a subtitle of the intro, the hall, the
# chest's close-up with the pool up and the key taken out, a subtitle of the letter's cut scene.
set(shots name_dialog main_menu subtitle scene popup cut_scene)

# One playback of the compiled <demo> on <folder> into the scratch folder <name> (emptied first),
# its frames hashed; further arguments are more environment settings, and NO_HASHES hashes none.
function(road_play name folder demo)
  e2e_scratch(${name})
  set(env ${ARGN})
  list(FIND env NO_HASHES no_hashes)
  if(NOT no_hashes EQUAL -1)
    list(REMOVE_ITEM env NO_HASHES)
  else()
    list(APPEND env "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt")
  endif()
  program_run("${SCRATCH}" "${folder}" rc out ENV "PAVO_FRAME_DUMP=${SCRATCH}/frame.png" ${env}
    ARGS -play "-demofile=${demo}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${rc}:\n${out}")
  endif()
  program_expect_nothing_missing("${SCRATCH}" "${name}")
  program_expect_player("${SCRATCH}" "${name}")
endfunction()

road_play(play "${game}" "${WORK_DIR}/road.dmo")
set(first "${WORK_DIR}/play")
e2e_count_hashes("${first}/hashes.txt" count distinct)
if(count LESS 250 OR distinct LESS 100)
  message(FATAL_ERROR "the road drew ${count} frame hashes, ${distinct} different")
endif()

# What the road leaves: the hall is the place to resume, the story not complete yet.
e2e_profile_get("${first}" Main LastScene last_scene)
if(NOT last_scene STREQUAL "scene:hall")
  message(FATAL_ERROR "LastScene is \"${last_scene}\"")
endif()
e2e_profile("${first}" rc complete get Main IsGameComplete)
if(rc EQUAL 0 AND NOT complete STREQUAL "0")
  message(FATAL_ERROR "IsGameComplete is \"${complete}\" at the first save point")
endif()
# The hall's saved state: the padlock opened by the key, the letter taken, the door open and the
# close-up closed again.
function(road_expect_state scene)
  e2e_profile_get("${first}" Scenes ${scene} state)
  e2e_expect_items("${state}" "the ${scene}" ${ARGN})
  set(state "${state}" PARENT_SCOPE)
endfunction()
road_expect_state(hall key:pool lock:open letter:pool door:open)
string(FIND "${state}" "draw_fields=\"chest\"" open)
if(NOT open EQUAL -1)
  message(FATAL_ERROR "the hall's saved state still has the chest's close-up open: ${state}")
endif()
# The letter's cut scene added a part of progress.
e2e_profile_get("${first}" Main Progress progress)
if(NOT progress MATCHES "^(0\\.[0-9]*[1-9]|1)")
  message(FATAL_ERROR "Progress is \"${progress}\"")
endif()
# The cluster's pool: the key was used up on the padlock, the letter by its cut scene. Both came and
# went between two save points, so the pool may have no entry at all: it held nothing at any.
e2e_profile("${first}" rc pool get Pools manor)
if(NOT rc EQUAL 0)
  set(pool "")
endif()
string(FIND "${pool}" "hall:letter" letter)
string(FIND "${pool}" "hall:key" key)
if(NOT letter EQUAL -1 OR NOT key EQUAL -1)
  message(FATAL_ERROR "the pool should hold neither the letter nor the key: \"${pool}\"")
endif()

# The road in the trace, in its order: the menu's button; the intro to its end; the key picked up;
# the chest; the key turned in the padlock (the use); the letter picked up, then its cut scene to
# its end. Each step is looked for after the one before it.
file(READ "${first}/trace.txt" trace)
foreach(tag buttonPress pickup chest_open key_turn pickup)
  program_sound_start("${game}" ${tag} start_${tag})
endforeach()
set(steps
  "the button press|${start_buttonPress}" "the intro|movies\\intro.dat" "the intro's end|movie: fscommand end"
  "the key's pick-up|${start_pickup}" "the chest|${start_chest_open}" "the key's use|${start_key_turn}"
  "the letter's pick-up|${start_pickup}" "the cut scene|movies\\letter.dat" "its end|movie: fscommand end")
set(rest "${trace}")
set(after "the start")
foreach(step IN LISTS steps)
  string(FIND "${step}" "|" bar)
  string(SUBSTRING "${step}" 0 ${bar} what)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${step}" ${bar} -1 text)
  string(FIND "${rest}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the trace has no ${what} (\"${text}\") after ${after}")
  endif()
  string(LENGTH "${text}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  set(after "${what}")
endforeach()
string(REGEX MATCHALL "movie: fscommand end" ends "${trace}")
list(LENGTH ends ends)
if(NOT ends EQUAL 2)
  message(FATAL_ERROR "${ends} movie ends in the trace, not 2")
endif()
program_expect_table("${game}" lang.ini)

# The screenshots, for a person to look at.
set(screens "${WORK_DIR}/screenshots")
program_keep_screenshots("${first}" "${screens}" ${shots})

# Packed, in a fresh process: the same frames.
road_play(pak "${pak}" "${WORK_DIR}/road.dmo")
e2e_expect_same_hashes("${first}/hashes.txt" "${WORK_DIR}/pak/hashes.txt" "the packed replay")

# In Russian, up to the hall: twice alike, and the Russian table left as it was shipped. A headless
# playback draws only the frames it takes; the second draws and presents every frame, as a window
# does, and must take the same frames: hashes, screenshots and the last frame.
road_play(russian1 "${russian}" "${WORK_DIR}/russian.dmo")
road_play(russian2 "${russian}" "${WORK_DIR}/russian.dmo" PAVO_DRAW_EVERY_FRAME=1)
e2e_count_hashes("${WORK_DIR}/russian1/hashes.txt" russian_count russian_distinct)
math(EXPR russian_least "${russian_until} / 10 - 2")
if(russian_count LESS russian_least)
  message(FATAL_ERROR "the Russian road drew ${russian_count} frame hashes, not up to the hall")
endif()
e2e_expect_same_hashes("${WORK_DIR}/russian1/hashes.txt" "${WORK_DIR}/russian2/hashes.txt" "the Russian replay")
# The screenshots and the last frame of two playbacks, byte for byte.
function(road_expect_same_pictures one other)
  set(what "${one}, drawing what it takes, and ${other}, drawing every frame")
  if(ARGN)
    set(what "${ARGN}")
  endif()
  file(GLOB taken RELATIVE "${WORK_DIR}/${other}" "${WORK_DIR}/${other}/data/Lanternmoor/_screenshots/*.png")
  list(LENGTH taken shot_count)
  if(shot_count LESS 4)
    message(FATAL_ERROR "${other} took ${shot_count} screenshots, not 4")
  endif()
  foreach(picture IN LISTS taken ITEMS frame.png)
    if(NOT EXISTS "${WORK_DIR}/${one}/${picture}" OR NOT EXISTS "${WORK_DIR}/${other}/${picture}")
      message(FATAL_ERROR "${one} or ${other} wrote no ${picture}")
    endif()
    file(SHA256 "${WORK_DIR}/${one}/${picture}" one_sum)
    file(SHA256 "${WORK_DIR}/${other}/${picture}" other_sum)
    if(NOT one_sum STREQUAL other_sum)
      message(FATAL_ERROR "${picture} differs between ${what}")
    endif()
  endforeach()
endfunction()
road_expect_same_pictures(russian1 russian2)
# Without hashes too: a screenshot sees the last draw step's frame, before its update's input.
road_play(russian3 "${russian}" "${WORK_DIR}/russian.dmo" NO_HASHES)
road_play(russian4 "${russian}" "${WORK_DIR}/russian.dmo" NO_HASHES PAVO_DRAW_EVERY_FRAME=1)
road_expect_same_pictures(russian3 russian4)
# Hashes or not, a playback's draw steps fall on the same updates: the same screenshots.
road_expect_same_pictures(russian1 russian3 "russian1, hashed, and russian3, not")
program_expect_table("${russian}" lang_ru.ini)
message(STATUS "the road: ${count} frame hashes, ${distinct} different, equal in both replays; "
  "in Russian ${russian_count}; screenshots in ${screens}")
