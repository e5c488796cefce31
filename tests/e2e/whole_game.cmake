# The whole game from a first run to the credits as the real game plays it, headless on the manual
# clock, on a copy of the program folder, cut into segments at save points (the exit screen's yes):
# each segment is a fresh process on the per-user data and registry the segment before left, and
# goes on with Play at [Main] "LastScene", so a restart mid-game is part of every run.
#
# The segments are tests/e2e/data/whole_game/*.segment, played in name order. A segment file lists
# the parts its demo script is stitched from, one a line ('#' starts a comment):
#   script <file>       a whole script of tests/e2e/data/ (the first segment: main_road.demo)
#   part <file>         a part of tests/e2e/data/whole_game/ (resume.demo, a fragment, games/...)
#   profile <args...>   the lines the profile tool prints for <args> on the profile the segment
#                       starts from (the steps of a game whose state came from a draw); "${game}"
#                       stands for the program folder the segment plays on
#   seed <n>            the demo's seed (the generator the scene's games draw from), for the header's
# A part holds demo lines ("<n> <command> [values]", tools/democ) whose update counts are relative
# to the part's start; it starts where the part before it ends, at that part's last update or at
# its "length <n>". "<n> shot <name>" takes an F11 screenshot (developer mode is on), kept in the
# build folder as screenshots/<segment>_<name>.png. "version", "seed" and "product" lines go to the
# script's head (the first of each), "total" is the stitched script's last update.
#
# Each segment is played twice, each time from the same saved data, and both playbacks must take
# the same frames: hashes, screenshots and the last frame; a differing hash names its update and the
# part of the script playing there (the part names the board). The second playback of the segments
# in `drawn_every_frame` draws every frame, as a watched playback does, the first only the frames it
# takes: together they hold every kind of board (the hidden-object hunt, the close-ups and every
# minigame family, the gallery, the credits), so a board whose frames depend on which frames were
# drawn before fails here, and the sanitizers see every frame of each. The first segment is the
# Russian road, which e2e.main_road plays both ways. From the second segment on, a short run (the segment's first part, then the
# window closed) shows what its first save point wrote: the profile must hold what the segment before
# saved (scene states, pools, hidden-object usage, progress, diary, levels), its checksum aside.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WholeGame.cmake)

set(parts_dir "${DATA_DIR}/whole_game")
# No folder of an earlier run (a segment since renamed) stays to be taken for this run's.
file(REMOVE_RECURSE "${WORK_DIR}")
program_copy(game)

# hog, safe, buro, door_lock, lock15 | lock15 won, puzzle | puzzle won, gorelka, spy_glass,
# musicbox, chain, mummy | gallery, credits.
set(drawn_every_frame 02_workshop 03_lock15 04_puzzle 05_gallery)
file(GLOB segments "${parts_dir}/*.segment")
list(SORT segments)
if(NOT segments)
  message(FATAL_ERROR "no segments in ${parts_dir}")
endif()
set(screens "${WORK_DIR}/screenshots")
file(REMOVE_RECURSE "${screens}")
set(from "")
set(played "")
foreach(segment IN LISTS segments)
  get_filename_component(name "${segment}" NAME_WE)
  whole_game_stitch("${segment}" "${from}" "${WORK_DIR}/${name}.demo" shots first starts)
  e2e_demo_compile("${WORK_DIR}/${name}.demo" "${game}" "${WORK_DIR}/${name}.dmo")
  whole_game_play(${name} "${from}" "${WORK_DIR}/${name}.dmo")
  set(again_env "")
  list(FIND drawn_every_frame "${name}" every)
  if(NOT every EQUAL -1)
    set(again_env PAVO_DRAW_EVERY_FRAME=1)
  endif()
  whole_game_play(${name}_again "${from}" "${WORK_DIR}/${name}.dmo" ${again_env})
  whole_game_expect_same_play(${name} ${name} ${name}_again "${starts}")
  if(NOT from STREQUAL "")
    whole_game_expect_resumed(${name} "${from}" "${first}")
  endif()
  set(named "")
  foreach(shot IN LISTS shots)
    list(APPEND named "${name}_${shot}")
  endforeach()
  program_keep_screenshots("${WORK_DIR}/${name}" "${screens}/${name}" ${named})
  set(from "${WORK_DIR}/${name}")
  list(APPEND played "${name}")
endforeach()

# The end of the road, in the profile the last segment saved: the story complete, the bar full,
# every game's win kept in its cabinet's state.
set(last "${from}")
e2e_profile_get("${last}" Main IsGameComplete complete)
e2e_profile_get("${last}" Main Progress progress)
if(NOT complete STREQUAL "1" OR NOT progress STREQUAL "1")
  message(FATAL_ERROR "at the end IsGameComplete is \"${complete}\" and Progress \"${progress}\", not 1 and 1")
endif()
set(games safe buro door_lock lock15 puzzle gorelka spy_glass musicbox chain mummy)
set(solved "")
foreach(type IN LISTS games)
  list(APPEND solved "open_${type}:solved")
endforeach()
e2e_profile_get("${last}" Scenes workshop workshop)
e2e_expect_items("${workshop}" "the workshop at the end" ${solved})

# The traces of the first playbacks, in road order: each game's win sound once, in the games' order
# (a sound known by its data size), and every movie played.
set(trace "")
foreach(name IN LISTS played)
  file(READ "${WORK_DIR}/${name}/trace.txt" text)
  string(APPEND trace "${text}\n")
endforeach()
set(wins "")
set(sizes "")
foreach(type IN LISTS games)
  minigame_wav_data_size("${game}/data/sound/minigames/won_${type}.wav" size)
  list(APPEND wins "won_${type}")
  list(APPEND sizes "${size}")
endforeach()
set(distinct ${sizes})
list(REMOVE_DUPLICATES distinct)
if(NOT distinct STREQUAL sizes)
  message(FATAL_ERROR "two win sounds have the same data size, so the trace cannot tell them apart: ${sizes}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}/road")
file(WRITE "${WORK_DIR}/road/trace.txt" "${trace}")
minigame_expect_sounds("${WORK_DIR}/road" "${game}" "the whole road" ${wins})

# The movies in road order: the intro and the letter's cut scene played to their end, the flame's
# cut scene and "mov_22" left with Esc once their first subtitle showed.
set(rest "${trace}")
foreach(step "intro|end" "letter|end" "flame|next 1" "mov_22|next 1")
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 movie)
  list(GET step 1 shown)
  string(FIND "${rest}" "movies\\${movie}.dat" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the trace has no movie \"${movie}\" after the one before it")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(FIND "${rest}" "movie: fscommand ${shown}" at)
  string(FIND "${rest}" "\nmovie: \\" next)
  if(at EQUAL -1 OR (NOT next EQUAL -1 AND next LESS at))
    message(FATAL_ERROR "the movie \"${movie}\" never reached \"${shown}\"")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()

program_expect_table("${game}" lang.ini)

# One more Play after the end: the movie "final", whatever LastScene holds.
whole_game_play_closing(final "${last}" "${parts_dir}/resume.demo" 400)
file(READ "${WORK_DIR}/final/trace.txt" final_trace)
e2e_expect_contains("${final_trace}" "movies\\final.dat" "Play after the end")
list(LENGTH played segments_played)
foreach(name IN LISTS drawn_every_frame)
  list(FIND played "${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no segment ${name} to play drawing every frame")
  endif()
endforeach()
message(STATUS "the whole game: ${segments_played} segments, each played twice alike (${drawn_every_frame} drawing every frame the second time); screenshots in ${screens}")
