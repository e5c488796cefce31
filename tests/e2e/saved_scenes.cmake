# A saved workshop that the real game wrote itself (four cabinets solved, the puzzle under way, the
# crossbow in the tower's pool, four parts of progress) outlives a workshop file that is missing,
# cut or broken, and a game ini without [Clusters]: each such run (started on the profile, closed
# after 3 s) shows its box and saves at the close, and the profile still holds the workshop's state,
# the tower's pool and the progress as they were; Play without the workshop file starts the hall.
# With the good files back they all load again. A hand-edited list of pools, a nameless entry in the
# saved workshop and a pool cut off before its end lose nothing either.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)
set(workshop_file "${game}/data/scenes/workshop.xml")
file(READ "${workshop_file}" good_workshop)
file(READ "${game}/res/game.ini" good_ini)

# A start of the game on the profile of <scratch>, closed after 3 s (the game saves at the close).
function(saved_run scratch what)
  file(REMOVE "${scratch}/trace.txt")
  program_run("${scratch}" "${game}" rc out ENV PAVO_CLOSE_AT=3000)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the game exited with ${rc}:\n${out}")
  endif()
  file(READ "${scratch}/trace.txt" trace)
  set(TRACE "${trace}" PARENT_SCOPE)
endfunction()

# <what>'s profile holds the saved workshop, pool and progress of the first run, byte for byte.
function(expect_kept scratch what)
  foreach(entry "Scenes;workshop;${saved_workshop}" "Pools;tower;${saved_pool}" "Main;Progress;${saved_progress}")
    list(GET entry 0 section)
    list(GET entry 1 key)
    e2e_profile_get("${scratch}" ${section} ${key} value)
    list(SUBLIST entry 2 -1 expected)
    list(JOIN expected ";" expected)
    if(NOT value STREQUAL expected)
      message(FATAL_ERROR "${what}: [${section}] ${key} is\n${value}\nnot\n${expected}")
    endif()
  endforeach()
endfunction()

# The profile: at the workshop, the first four cabinets solved, the puzzle under way (its saved
# parts), the crossbow taken, one more item of the pool whose scene a content update removed.
e2e_scratch(saved)
set(saved "${SCRATCH}")
file(READ "${DATA_DIR}/puzzle_state.xml" puzzle)
string(REGEX REPLACE "</Scene>[ \n]*$" "" puzzle "${puzzle}")
set(items "")
foreach(type safe buro door_lock lock15)
  string(APPEND items "<Item state=\"solved\" name=\"open_${type}\" />")
endforeach()
string(APPEND items "<Item state=\"pool\" name=\"mummy_crossbow\" />")
file(WRITE "${saved}/state.xml" "${puzzle}${items}</Scene>\n")
minigame_prepare_player("${saved}" STATE "${saved}/state.xml")
set(pool "<Pool><PoolPlace item=\"cellar:lamp\" item_state=\"pool\" />")
string(APPEND pool "<PoolPlace item=\"workshop:mummy_crossbow\" item_state=\"pool\" /></Pool>")
foreach(entry "Main;Pools;tower" "Pools;tower;${pool}" "Main;Progress;0.266667")
  list(GET entry 0 section)
  list(GET entry 1 key)
  list(GET entry 2 value)
  e2e_profile("${saved}" rc out set ${section} ${key} "${value}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the profile could not be prepared: ${out}")
  endif()
endforeach()

# The game's own save of it.
saved_run("${saved}" "the good run")
e2e_expect_absent("${TRACE}" "the good run" "Xml error" "[Clusters]")
e2e_profile_get("${saved}" Scenes workshop saved_workshop)
e2e_profile_get("${saved}" Pools tower saved_pool)
e2e_profile_get("${saved}" Main Progress saved_progress)
e2e_expect_items("${saved_workshop}" "the good run" open_safe:solved open_buro:solved open_door_lock:solved
  open_lock15:solved open_puzzle:normal mummy_crossbow:pool)
e2e_expect_contains("${saved_workshop}" "<P name=\"parts/02\"" "the good run's puzzle")
e2e_expect_contains("${saved_pool}" "item=\"workshop:mummy_crossbow\"" "the good run's pool")
e2e_expect_contains("${saved_pool}" "item=\"cellar:lamp\"" "the good run's pool")

# A start on a copy of that profile, with the content of the program folder as the caller left it.
function(bad_run name what)
  e2e_scratch(${name})
  foreach(folder data registry)
    file(REMOVE_RECURSE "${SCRATCH}/${folder}")
    file(COPY "${saved}/${folder}" DESTINATION "${SCRATCH}")
  endforeach()
  saved_run("${SCRATCH}" "${what}")
  set(SCRATCH "${SCRATCH}" PARENT_SCOPE)
  set(TRACE "${TRACE}" PARENT_SCOPE)
endfunction()

string(LENGTH "${good_workshop}" size)
math(EXPR half "${size} / 2")
string(SUBSTRING "${good_workshop}" 0 ${half} cut_workshop)
# A broken file: a scene-level item without its name.
string(REPLACE "<Item name=\"open_buro\"" "<Item" broken_workshop "${good_workshop}")
if(broken_workshop STREQUAL good_workshop)
  message(FATAL_ERROR "the workshop file has no item open_buro to break")
endif()
foreach(kind missing cut broken)
  if(kind STREQUAL "missing")
    file(REMOVE "${workshop_file}")
  else()
    file(WRITE "${workshop_file}" "${${kind}_workshop}")
  endif()
  bad_run(${kind} "the ${kind} workshop file")
  e2e_expect_contains("${TRACE}" "message box caption=\"Xml error (\\\"data\\\\scenes\\\\workshop.xml\\\")!\""
    "the ${kind} workshop file")
  expect_kept("${SCRATCH}" "the ${kind} workshop file")
endforeach()
set(broken "${SCRATCH}")

# Play, with the workshop the profile resumes at gone: the start scene (the hall) opens instead, and
# the workshop's state is still kept at the close.
file(REMOVE "${workshop_file}")
file(WRITE "${WORK_DIR}/play.demo" "400 close\n")
minigame_demo_script("${WORK_DIR}/play.demo" "${WORK_DIR}/play_whole.demo")
e2e_demo_compile("${WORK_DIR}/play_whole.demo" "${game}" "${WORK_DIR}/play.dmo")
bad_run(play "Play without the workshop")
file(REMOVE "${SCRATCH}/data/Lanternmoor/log.html")
program_run("${SCRATCH}" "${game}" rc out ARGS -play "-demofile=${WORK_DIR}/play.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Play without the workshop: the game exited with ${rc}:\n${out}")
endif()
program_expect_clean_run("${SCRATCH}" "Play without the workshop")
file(READ "${SCRATCH}/data/Lanternmoor/log.html" log)
e2e_expect_contains("${log}" "Play: scene \"workshop\" is gone" "Play without the workshop")
e2e_profile_get("${SCRATCH}" Main LastScene place)
if(NOT place STREQUAL "scene:hall")
  message(FATAL_ERROR "Play without the workshop: the player's place is \"${place}\", not the hall")
endif()
expect_kept("${SCRATCH}" "Play without the workshop")

# Without [Clusters]: the box names the game ini; nothing is wiped.
file(WRITE "${workshop_file}" "${good_workshop}")
string(REGEX REPLACE "\\[Clusters\\][^[]*" "" no_clusters_ini "${good_ini}")
if(no_clusters_ini STREQUAL good_ini)
  message(FATAL_ERROR "the game ini has no [Clusters] to take out")
endif()
file(WRITE "${game}/res/game.ini" "${no_clusters_ini}")
bad_run(no_clusters "a game ini without [Clusters]")
e2e_expect_contains("${TRACE}" "text=\"\\\"res\\\\game.ini\\\" has no section [Clusters]" "a game ini without [Clusters]")
expect_kept("${SCRATCH}" "a game ini without [Clusters]")

# The good files again, on the profile the broken run saved: the workshop reads its state (and
# writes it back unchanged), the crossbow is in the pool again.
file(WRITE "${game}/res/game.ini" "${good_ini}")
file(REMOVE "${broken}/data/Lanternmoor/log.html")
saved_run("${broken}" "the good file again")
e2e_expect_absent("${TRACE}" "the good file again" "Xml error" "[Clusters]")
expect_kept("${broken}" "the good file again")
# Only the item whose scene is gone stays unshown.
file(READ "${broken}/data/Lanternmoor/log.html" log)
e2e_expect_contains("${log}" "saved item \"cellar:lamp\" not found" "the good file again")
e2e_expect_absent("${log}" "the good file again" "saved item \"workshop:")

# A hand edit with the checksum made good again: [Main] Pools misspelt, the workshop's saved state
# opening with an item without a name, and the manor's pool cut before its end. Play and a close:
# the tower's pool loads all the same (logged) and is saved as it was, under a list naming it; the
# workshop's state and the manor's pool are told once each and kept byte for byte (so the next
# start tells them again).
e2e_scratch(edited)
foreach(folder data registry)
  file(REMOVE_RECURSE "${SCRATCH}/${folder}")
  file(COPY "${saved}/${folder}" DESTINATION "${SCRATCH}")
endforeach()
string(REGEX REPLACE "^<Scene([^>]*)>" "<Scene\\1><Item state=\"solved\" />" nameless "${saved_workshop}")
if(nameless STREQUAL saved_workshop)
  message(FATAL_ERROR "the saved workshop has no root to put a nameless item under")
endif()
set(cut_pool "<Pool><PoolPlace item=\"hall:quill\" item_state=\"pool\" />")
foreach(entry "Main;Pools;towr" "Scenes;workshop;${nameless}" "Pools;manor;${cut_pool}")
  list(GET entry 0 section)
  list(GET entry 1 key)
  list(SUBLIST entry 2 -1 value)
  list(JOIN value ";" value)
  e2e_profile("${SCRATCH}" rc out set ${section} ${key} "${value}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the edited profile could not be prepared: ${out}")
  endif()
endforeach()
file(REMOVE "${SCRATCH}/trace.txt")
program_run("${SCRATCH}" "${game}" rc out ARGS -play "-demofile=${WORK_DIR}/play.dmo")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the edited profile: the game exited with ${rc}:\n${out}")
endif()
program_expect_clean_run("${SCRATCH}" "the edited profile")
file(READ "${SCRATCH}/data/Lanternmoor/log.html" log)
e2e_expect_contains("${log}" "Saved pool \"tower\" is not named in [Main] \"Pools\"; it is loaded all the same"
  "the edited profile")
# Told once each: two boxes, the workshop's and the manor pool's (box texts hold ";", so no lists of
# them).
file(READ "${SCRATCH}/trace.txt" trace)
string(REGEX MATCHALL "message box" boxes "${trace}")
list(LENGTH boxes count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the edited profile: ${count} boxes, not two:\n${trace}")
endif()
set(told "scene \\\"workshop\\\" in \\\"profile0.prf [Scenes] workshop\\\" ")
string(APPEND told "has an \\\"Item\\\" entry without a name")
e2e_expect_contains("${trace}" "${told}" "the edited profile")
e2e_expect_contains("${trace}" "saved pool in \\\"profile0.prf [Pools] manor\\\" is not XML" "the edited profile")
e2e_expect_contains("${log}" "Saved pool is not XML, kept as it is; the pool starts empty" "the edited profile")
e2e_profile_get("${SCRATCH}" Pools tower pool)
e2e_profile_get("${SCRATCH}" Pools manor manor)
e2e_profile_get("${SCRATCH}" Scenes workshop workshop)
e2e_profile_get("${SCRATCH}" Main Pools list)
if(NOT pool STREQUAL saved_pool OR NOT manor STREQUAL cut_pool OR NOT workshop STREQUAL nameless
   OR NOT "${list}" MATCHES "(^|,)tower(,|$)" OR NOT "${list}" MATCHES "(^|,)manor(,|$)")
  message(FATAL_ERROR "the edited profile after Play: [Pools] tower\n${pool}\n[Pools] manor\n${manor}\n"
    "[Scenes] workshop\n${workshop}\n[Main] Pools \"${list}\"")
endif()
