# A kill right after any save point of the road loses nothing the player saw; the start of a step's
# cut scene is one (a restart plays the cut scene again, with its end). Each segment of the
# whole-game demo (tests/e2e/data/whole_game, played as whole_game.cmake plays them) is played on the
# data the segment before left, and killed (PAVO_KILL_AFTER_SAVE) right after its first save point,
# then again after its second, and so on until a run plays to its end without reaching the next one
# (that run leaves the data the next segment starts from). After each kill the profile must hold the
# whole step the save point ended (the table below: the place, the items the step changed, progress,
# diary records, the pools), and a restart on the killed files (Play, an F11 screenshot, the window
# closed) must show it: what the restart saves is what the kill left. A restart in the gallery then
# takes the stairs again (back door, tower door, stairs): the flame's progress and record come once.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WholeGame.cmake)
# A quoted word in a condition is a word, never a variable of that name.
cmake_policy(SET CMP0054 NEW)

set(parts_dir "${DATA_DIR}/whole_game")
file(REMOVE_RECURSE "${WORK_DIR}")
program_copy(game)
set(screens "${WORK_DIR}/screenshots")
file(MAKE_DIRECTORY "${screens}")

# What each save point shows, by segment and count: "<segment> <n> <check> ...", a check being
#   at=<text>               [Main] LastScene starts with it
#   <scene>.<item>=<state>  the item's saved state ([Scenes] <scene>)
#   progress=<parts>        [Main] Progress is that many parts of [Game] ProgressParts (15), to
#                           the float sums' rounding
#   diary.<cluster>=<a,b>   the cluster's diary holds these records, in this order
#   pool.<cluster>=<a,b>    the cluster's pool holds these items (scene:item), in this order; "-" none
#   complete=1              [Main] IsGameComplete
set(points
  "01_hall 1 at=movie:intro diary.manor= progress=0"
  "01_hall 2 at=scene:hall diary.manor=1"
  "01_hall 3 at=movie:letter hall.door=closed hall.chest=empty hall.letter=pool pool.manor=hall:letter diary.manor=1 progress=0"
  "01_hall 4 at=scene:hall hall.door=open hall.chest=empty hall.letter=pool pool.manor=- diary.manor=1,2 progress=1"
  "02_workshop 1 at=scene:hall hall.door=open pool.manor=- diary.manor=1,2 progress=1"
  "02_workshop 2 at=scene:hall hall.shelf=searched pool.manor=hall:book,hall:quill diary.manor=1,2,3 progress=2"
  "02_workshop 3 at=scene:hall hall.shelf=searched pool.manor=hall:book,hall:quill diary.manor=1,2,3 progress=2"
  "02_workshop 4 at=scene:hall hall.lectern=signed hall.tower_door=open pool.manor=- diary.manor=1,2,3,4 progress=3"
  "02_workshop 5 at=scene:workshop hall.tower_door=open progress=3"
  "02_workshop 6 at=scene:workshop workshop.open_safe=solved workshop.open_buro=normal diary.tower=5 progress=4"
  "02_workshop 7 at=scene:workshop workshop.open_buro=solved workshop.open_door_lock=normal progress=5"
  "02_workshop 8 at=scene:workshop workshop.open_door_lock=solved workshop.open_lock15=normal progress=6"
  "03_lock15 1 at=scene:workshop workshop.open_lock15=normal progress=6"
  "03_lock15 2 at=scene:workshop workshop.open_lock15=solved workshop.open_puzzle=normal progress=7"
  "04_puzzle 1 at=scene:workshop workshop.open_puzzle=normal progress=7"
  "04_puzzle 2 at=scene:workshop workshop.open_puzzle=solved workshop.open_gorelka=normal progress=8"
  "04_puzzle 3 at=scene:workshop workshop.open_gorelka=solved workshop.open_spy_glass=normal progress=9"
  "04_puzzle 4 at=scene:workshop workshop.open_spy_glass=solved workshop.open_musicbox=normal progress=10"
  "04_puzzle 5 at=scene:workshop workshop.open_musicbox=solved workshop.open_chain=normal progress=11"
  "04_puzzle 6 at=scene:workshop workshop.open_chain=solved workshop.open_mummy=normal progress=12"
  "04_puzzle 7 at=scene:workshop workshop.open_mummy=solved workshop.stair=open pool.tower=- diary.tower=5,6 progress=13"
  "05_gallery 1 at=scene:workshop workshop.stair=open progress=13"
  "05_gallery 2 at=movie:flame gallery.lantern=cold workshop.stair=open diary.manor=1,2,3,4 progress=13"
  "05_gallery 3 at=scene:gallery gallery.lantern=dark workshop.stair=down diary.manor=1,2,3,4,7 progress=14"
  "05_gallery 4 at=movie:mov_22 gallery.lantern=lit diary.manor=1,2,3,4,7 progress=15"
  "05_gallery 5 at=movie:mov_22 gallery.lantern=lit progress=15 complete=1")

# A value of the current profile of <scratch>, empty when it has none.
function(save_points_value scratch section key out)
  e2e_profile("${scratch}" rc value get ${section} ${key})
  if(NOT rc EQUAL 0)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The profile value a check reads, as "<section>|<key>" (see `points`).
function(save_points_key check out)
  if(NOT check MATCHES "^([a-z_.0-9]+)=(.*)$")
    message(FATAL_ERROR "cannot read the check \"${check}\"")
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name STREQUAL "at")
    set(key "Main|LastScene")
  elseif(name STREQUAL "progress")
    set(key "Main|Progress")
  elseif(name STREQUAL "complete")
    set(key "Main|IsGameComplete")
  elseif(name MATCHES "^diary\\.(.+)$")
    set(key "Notebook|${CMAKE_MATCH_1}")
  elseif(name MATCHES "^pool\\.(.+)$")
    set(key "Pools|${CMAKE_MATCH_1}")
  elseif(name MATCHES "^([a-z_0-9]+)\\.([a-z_0-9]+)$")
    set(key "Scenes|${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "cannot read the check \"${check}\"")
  endif()
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# Sets <out> to what the profile of <scratch> does not show of <checks> (see `points`), one line
# each; empty when it shows them all. The values are read in one start of the profile tool, each
# by a store of its own, as a process of its own would read it.
function(save_points_expect scratch what checks out)
  set(missed "")
  separate_arguments(checks)
  set(reads "")
  foreach(check IN LISTS checks)
    save_points_key("${check}" key)
    list(APPEND reads "get|${key}")
  endforeach()
  e2e_profile_batch("${scratch}" read ${reads})
  set(index -1)
  foreach(check IN LISTS checks)
    math(EXPR index "${index} + 1")
    # The value the check reads, empty when the profile has none.
    set(value "")
    if(read_rc_${index} EQUAL 0)
      set(value "${read_out_${index}}")
    endif()
    if(NOT check MATCHES "^([a-z_.0-9]+)=(.*)$")
      message(FATAL_ERROR "cannot read the check \"${check}\"")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(wanted "${CMAKE_MATCH_2}")
    if(name STREQUAL "at")
      string(FIND "${value}" "${wanted}" found)
      if(NOT found EQUAL 0)
        string(APPEND missed "${what}: LastScene is \"${value}\", not \"${wanted}...\"\n")
      endif()
    elseif(name STREQUAL "progress")
      # In millionths: the float sums of 1/15, read back from "%g" text after a restart, round
      # differently in the sixth digit.
      if(NOT value MATCHES "^([0-9]+)(\\.([0-9]+))?$")
        string(APPEND missed "${what}: Progress is \"${value}\", not ${wanted} parts\n")
        continue()
      endif()
      set(whole "${CMAKE_MATCH_1}")
      string(SUBSTRING "${CMAKE_MATCH_3}000000" 0 6 fraction)
      string(REGEX REPLACE "^0+([0-9])" "\\1" fraction "${fraction}")
      math(EXPR off "${whole} * 1000000 + ${fraction} - ${wanted} * 1000000 / 15")
      if(off GREATER 10 OR off LESS -10)
        string(APPEND missed "${what}: Progress is \"${value}\", not ${wanted} parts\n")
      endif()
    elseif(name STREQUAL "complete")
      if(NOT value STREQUAL wanted)
        string(APPEND missed "${what}: IsGameComplete is \"${value}\", not \"${wanted}\"\n")
      endif()
    elseif(name MATCHES "^diary\\.(.+)$")
      # "<page>,<new>,<record>,<lines>,...": the records are every other field after the first two.
      string(REPLACE "," ";" fields "${value}")
      set(records "")
      set(field_index 0)
      foreach(field IN LISTS fields)
        if(field_index GREATER 1 AND NOT field_index MATCHES "[13579]$")
          list(APPEND records "${field}")
        endif()
        math(EXPR field_index "${field_index} + 1")
      endforeach()
      list(JOIN records "," records)
      if(NOT records STREQUAL wanted)
        string(APPEND missed "${what}: the diary ${name} holds \"${records}\" (\"${value}\"), not \"${wanted}\"\n")
      endif()
    elseif(name MATCHES "^pool\\.(.+)$")
      string(REGEX MATCHALL "item=\"[^\"]+\"" places "${value}")
      string(REGEX REPLACE "item=\"([^\"]+)\"" "\\1" items "${places}")
      list(JOIN items "," items)
      if(items STREQUAL "")
        set(items "-")
      endif()
      if(NOT items STREQUAL wanted)
        string(APPEND missed "${what}: the ${name} holds \"${items}\", not \"${wanted}\":\n${value}\n")
      endif()
    elseif(name MATCHES "^([a-z_0-9]+)\\.([a-z_0-9]+)$")
      set(scene_name "${CMAKE_MATCH_1}")
      set(item "${CMAKE_MATCH_2}")
      set(state "${value}")
      if(NOT state MATCHES "<Item state=\"${wanted}\" name=\"${item}\"")
        # An item in its start state has no entry: the scene file's start_state says which.
        file(READ "${game}/data/scenes/${scene_name}.xml" scene)
        string(REGEX MATCH "<Item name=\"${item}\"( start_state=\"[a-z_]+\")?" declared "${scene}")
        set(start normal)
        if(declared MATCHES "start_state=\"([a-z_]+)\"")
          set(start "${CMAKE_MATCH_1}")
        endif()
        if(NOT start STREQUAL wanted OR state MATCHES "name=\"${item}\"")
          string(APPEND missed "${what}: ${name} is not \"${wanted}\" in the saved scene:\n${state}\n")
        endif()
      endif()
    else()
      message(FATAL_ERROR "cannot read the check \"${check}\"")
    endif()
  endforeach()
  set(${out} "${missed}" PARENT_SCOPE)
endfunction()

# The restart's part: resume.demo (Play) and an F11 screenshot of the board Play shows.
set(restart_part "${WORK_DIR}/restart.demo")
file(READ "${parts_dir}/resume.demo" resume)
file(WRITE "${restart_part}" "${resume}290 key-down 122\n291 key-up 122\n")

file(GLOB segments "${parts_dir}/*.segment")
list(SORT segments)
set(from "")
set(checked 0)
# What the killed runs did not show, every point's, so one run names every save point that fails.
set(problems "")
foreach(segment IN LISTS segments)
  get_filename_component(name "${segment}" NAME_WE)
  whole_game_stitch("${segment}" "${from}" "${WORK_DIR}/${name}.demo" shots first starts)
  e2e_demo_compile("${WORK_DIR}/${name}.demo" "${game}" "${WORK_DIR}/${name}.dmo")
  set(count 1)
  while(count LESS 100)
    set(run "${name}_${count}")
    whole_game_scratch(${run} "${from}")
    program_run("${SCRATCH}" "${game}" rc out ENV "PAVO_KILL_AFTER_SAVE=${count}"
      ARGS -play "-demofile=${WORK_DIR}/${name}.dmo")
    set(expected "")
    foreach(point IN LISTS points)
      if(point MATCHES "^${name} ${count} (.*)$")
        set(expected "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(rc EQUAL 0)
      # Played to its end: the segment has no save point more.
      program_expect_clean_run("${SCRATCH}" "${run}")
      if(NOT expected STREQUAL "")
        string(APPEND problems "${name} played to its end before its save point ${count}\n")
      endif()
      break()
    endif()
    # The killed program's own last words (the debugger echo), then cmake's on its end.
    string(REGEX REPLACE "[ \n]+" " " words "${out}")
    if(NOT words MATCHES "Save point ${count} written: killed as PAVO_KILL_AFTER_SAVE asks Subprocess killed"
       OR out MATCHES "Sanitizer")
      message(FATAL_ERROR "${run}: exit ${rc}, not the kill after save point ${count}:\n${out}")
    endif()
    math(EXPR count "${count} + 1")
    if(expected STREQUAL "")
      save_points_value("${SCRATCH}" Main LastScene place)
      string(APPEND problems "${run}: a save point the table does not know (at ${place})\n")
      continue()
    endif()
    save_points_expect("${SCRATCH}" "${run} (killed right after it)" "${expected}" missed)
    if(NOT missed STREQUAL "")
      string(APPEND problems "${missed}")
      continue()
    endif()
    whole_game_expect_resumed(${run} "${SCRATCH}" "${restart_part}|300")
    program_keep_screenshots("${WORK_DIR}/${run}_resume" "${screens}/${run}" restart)
    math(EXPR checked "${checked} + 1")
  endwhile()
  set(from "${SCRATCH}")
endforeach()

# The stairs taken again, after a restart in the gallery and within one run from the workshop:
# through the gallery's back door to the hall, the tower door, the stairs (their label), Esc for a
# cut scene if one plays. They lead straight down once the flame is down: its progress and diary
# record come once. <lines> are the demo lines after resume.demo's (Play at 150).
file(STRINGS "${parts_dir}/resume.demo" resume_lines REGEX "^(version|seed|product|[0-9])")
list(JOIN resume_lines "\n" resume_text)
set(missed "")
foreach(way "again|05_gallery_3|350" "again_unbroken|05_gallery_1|1050")
  string(REPLACE "|" ";" way "${way}")
  list(GET way 0 run)
  list(GET way 1 start)
  list(GET way 2 play_from)
  set(script "${resume_text}\n")
  if(run STREQUAL "again_unbroken")
    # The stairs first, their cut scene left with Esc: the gallery shows by update 1000.
    string(APPEND script "350 point data/scenes/workshop room/stair\n400 click data/scenes/workshop room/stair_exit\n"
      "690 key-down 27\n691 key-up 27\n")
  endif()
  foreach(step "0 point data/scenes/gallery room/back_door" "50 click data/scenes/gallery room/back_exit"
      "350 point data/scenes/hall room/tower_door_open" "400 click data/scenes/hall room/tower_exit"
      "700 point data/scenes/workshop room/stair" "750 click data/scenes/workshop room/stair_exit"
      "1040 key-down 27" "1041 key-up 27" "1350 key-down 122" "1351 key-up 122" "1400 close")
    string(REGEX MATCH "^[0-9]+" offset "${step}")
    string(REGEX REPLACE "^[0-9]+ " "" command "${step}")
    math(EXPR update "${play_from} + ${offset}")
    string(APPEND script "${update} ${command}\n")
  endforeach()
  string(APPEND script "total ${update}\n")
  file(WRITE "${WORK_DIR}/${run}.demo" "${script}")
  e2e_demo_compile("${WORK_DIR}/${run}.demo" "${game}" "${WORK_DIR}/${run}.dmo")
  whole_game_play(${run} "${WORK_DIR}/${start}" "${WORK_DIR}/${run}.dmo")
  save_points_expect("${WORK_DIR}/${run}" "the stairs taken again (${run})"
    "at=scene:gallery gallery.lantern=dark workshop.stair=down diary.manor=1,2,3,4,7 progress=14" more)
  string(APPEND missed "${more}")
  program_keep_screenshots("${WORK_DIR}/${run}" "${screens}/${run}" gallery)
endforeach()

list(LENGTH points known)
if(NOT problems STREQUAL "" OR NOT missed STREQUAL "" OR NOT checked EQUAL known)
  message(FATAL_ERROR "${checked} of the ${known} save points lose nothing when killed right after:\n"
    "${problems}${missed}")
endif()
message(STATUS "${checked} save points, each killed right after and restarted; screenshots in ${screens}")
