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
#
# A segment whose first playback's log shows waits (a step that runs part of its actions after a
# <Wait>, StepEnds.cmake) is also played cut: closed in the middle of each wait in turn, restarted
# on what the close left (Play) and played on with the segment's lines after the wait's end, the
# last restart to the segment's end. That copy must end as the uncut playback did (scenes, pools,
# diaries, progress, the story's end) and the next segment starts from its data, so the road is
# played to the credits from the restart after every wait. "segments.txt" in the work folder lists
# each segment with the folder it started from, for e2e.step_ends.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WholeGame.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/StepEnds.cmake)
# A quoted word in a condition is a word, never a variable of that name.
cmake_policy(SET CMP0054 NEW)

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
file(WRITE "${WORK_DIR}/segments.txt" "")

# The segment <name> played again, closed in the middle of each of its waits in turn (its first
# playback's log names them), each time restarted on what the close left and played on with the
# segment's lines after the wait's end; the last restart plays to the segment's end and must save
# what the uncut playback saved. Sets <out> to the folder the next segment starts from: that last
# restart's, or the uncut playback's when the segment has no wait.
function(whole_game_cut_waits name from out)
  step_ends_road_waits("${WORK_DIR}/${name}/data/Lanternmoor/log.html" waits)
  if(NOT waits)
    set(${out} "${WORK_DIR}/${name}" PARENT_SCOPE)
    return()
  endif()
  # A line of the uncut script at update u stands at u - shift in <script>, the one played next.
  set(script "${WORK_DIR}/${name}.demo")
  set(data "${from}")
  set(shift 0)
  set(ended_at -1)
  set(passed 0)
  set(cuts 0)
  set(said "")
  foreach(wait IN LISTS waits)
    string(REPLACE "|" ";" fields "${wait}")
    list(GET fields 0 scene)
    list(GET fields 1 time)
    list(GET fields 2 start)
    list(GET fields 3 end)
    list(GET fields 5 ordinal)
    # A wait running when the last cut came ran out with it.
    if(start LESS ended_at)
      continue()
    endif()
    math(EXPR cuts "${cuts} + 1")
    math(EXPR middle "(${start} + ${end}) / 2 - ${shift}")
    set(cut "${name}_cut${cuts}")
    step_ends_prefix_script("${script}" ${middle} "${WORK_DIR}/${cut}.demo")
    e2e_demo_compile("${WORK_DIR}/${cut}.demo" "${game}" "${WORK_DIR}/${cut}.dmo")
    step_ends_play(${cut} "${data}" "${WORK_DIR}/${cut}.dmo")
    # Its own log counts only the waits started since the restart it plays on.
    math(EXPR own "${ordinal} - ${passed}")
    step_ends_landing("${WORK_DIR}/${cut}/data/Lanternmoor/log.html" ${own} ${scene} ${time} landed)
    if(NOT landed_kind STREQUAL "inside" OR NOT landed_ended)
      file(STRINGS "${WORK_DIR}/${cut}/data/Lanternmoor/log.html" lines REGEX "Wait of |The step under way")
      list(JOIN lines "\n" lines)
      message(FATAL_ERROR "${cut}: the window closed at update ${middle} of ${script}, in the middle of the "
        "wait of ${time} s in scene \"${scene}\" (updates ${start} to ${end} uncut), but its log shows the "
        "close ${landed_kind} the wait, the step ended at once: ${landed_ended}:\n${lines}")
    endif()
    string(APPEND said " ${scene} ${time} s at update ${middle};")
    set(data "${WORK_DIR}/${cut}")
    math(EXPR wait_end "${end} - ${shift}")
    step_ends_restart_script("${script}" ${wait_end} "${WORK_DIR}/${name}_on${cuts}.demo" more)
    math(EXPR shift "${shift} + ${more}")
    set(script "${WORK_DIR}/${name}_on${cuts}.demo")
    set(ended_at "${end}")
    set(passed 0)
    foreach(other IN LISTS waits)
      string(REGEX MATCH "^[^|]*\\|[^|]*\\|([0-9]+)\\|" other "${other}")
      if(CMAKE_MATCH_1 LESS_EQUAL end)
        math(EXPR passed "${passed} + 1")
      endif()
    endforeach()
  endforeach()
  e2e_demo_compile("${script}" "${game}" "${WORK_DIR}/${name}_on.dmo")
  step_ends_play(${name}_on "${data}" "${WORK_DIR}/${name}_on.dmo")
  whole_game_profile_pair("${WORK_DIR}/${name}" uncut_profile "${WORK_DIR}/${name}_on" continued_profile)
  step_ends_summary_of("${uncut_profile}" uncut)
  step_ends_summary_of("${continued_profile}" continued)
  if(NOT uncut STREQUAL continued)
    message(FATAL_ERROR "${name} closed inside its waits (${said}) and played on after each restart ends "
      "otherwise than uncut:\n--- uncut\n${uncut}--- cut and restarted\n${continued}")
  endif()
  message(STATUS "${name}: closed inside its waits (${said}), restarted and played on, it ends as uncut")
  set(${out} "${WORK_DIR}/${name}_on" PARENT_SCOPE)
endfunction()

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
  file(APPEND "${WORK_DIR}/segments.txt" "${name}|${from}\n")
  whole_game_cut_waits(${name} "${from}" from)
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
