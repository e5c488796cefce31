# The shelf's hidden-object level asked for while the letter's wait runs out, in the real game,
# headless on the manual clock, from compiled demos (tests/e2e/data/letter_wait_*.demo). Clicking the
# letter in the chest's close-up starts a wait of 1 s that then plays the cut scene "letter" (its end:
# the letter leaves the pool, the door opens, diary record 2, a part of progress); the shelf starts
# the level "library" (its win: the shelf searched, the book and the quill into the manor's pool,
# record 3, a part of progress). A player who takes the letter, closes the close-up and clicks the
# shelf as the wait is about to run out asks for the level first: the page turns over from the hall,
# the hall's actions run on for part of that turn, and the wait runs out in there, asking for the cut
# scene while the level is coming. The level must still be shown and run to its end, and the cut
# scene come after it, once.
#
# Every run starts from a profile the profile tool puts in the hall just before the letter (the
# state the road saves there: the chest open, its close-up on screen, the letter in it). Rows:
#   read     the control: the letter's cut scene played first (Esc ends it, running its end), then
#            the shelf, the level won, the trash dialog closed, the window closed in the hall;
#   shelf    the shelf clicked 0.86 s into the wait: the log shows the wait ran out after the click
#            and within the page turn into the level; the level is won before the cut scene starts
#            (the trace's win sound before the movie), the cut scene ends once, and the profile
#            holds what "read" left;
#   closed   the same click, the window closed inside the level: the place to resume is the level,
#            the cut scene waits in [PlacesToCome]; a restart's Play resumes the level, whose win
#            leads to the cut scene, and the profile then holds what "read" left;
#   killed   the same, the game killed (SIGKILL while PAVO_HOLD_AT holds it, inside the level) in
#            place of the close.
# "What read left": the place (the hall), the progress, the manor's diary records (each once; their
# order follows the order they came in), the hall's saved items, the manor's pool, no place to come.
# F11 screenshots of the level and of the cut scene after it stay in the build folder
# (screenshots/<row>/) for a person to look at. Every row runs, and the test names what each got
# wrong.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
# A quoted word in a condition is a word, never a variable of that name; a list keeps its empty
# fields.
cmake_policy(SET CMP0054 NEW)
cmake_policy(SET CMP0007 NEW)

file(REMOVE_RECURSE "${WORK_DIR}")
program_copy(game)
set(screens "${WORK_DIR}/screenshots")
set(shelf_script "${DATA_DIR}/letter_wait_shelf.demo")

# Each row's problems, collected: the test fails at its end, naming them all. The text is the
# arguments after <row> run together, each whole (a list keeps its ";").
function(lw_problem row)
  set(text "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    string(APPEND text "${ARGV${i}}")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY lw_problems "${row}: ${text}\n")
endfunction()

# The player before the letter, as the road's save leaves her there (the key used on the padlock,
# the chest's close-up open, diary record 1): made once, copied into each row's fresh scratch.
e2e_scratch(profile)
set(profile_data "${SCRATCH}/data")
set(hall "<Scene draw_fields=\"chest\">")
foreach(item "chest|open" "key|pool" "letter|normal" "lock|open")
  string(REPLACE "|" ";" item "${item}")
  list(GET item 0 name)
  list(GET item 1 state)
  string(APPEND hall "<Item state=\"${state}\" name=\"${name}\" />")
endforeach()
foreach(command "create;Мария" "set;Main;LastScene;scene:hall" "set;Scenes;hall;${hall}</Scene>"
    "set;Main;Notebook;manor" "set;Notebook;manor;0,1,1,1")
  e2e_profile("${SCRATCH}" rc out ${command})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the profile tool failed on \"${command}\" (${rc}): ${out}")
  endif()
endforeach()

# A fresh scratch folder <name> holding <data> (the per-user folder of another scratch, registry
# beside it) or the player before the letter; sets SCRATCH.
function(lw_scratch name)
  cmake_parse_arguments(S "" "FROM" "" ${ARGN})
  e2e_scratch(${name})
  if(S_FROM)
    foreach(folder data registry)
      file(REMOVE_RECURSE "${SCRATCH}/${folder}")
      file(COPY "${S_FROM}/${folder}" DESTINATION "${SCRATCH}")
    endforeach()
    # The earlier run's log and shots stay with it.
    file(REMOVE_RECURSE "${SCRATCH}/data/Lanternmoor/log.html" "${SCRATCH}/data/Lanternmoor/_screenshots")
  else()
    file(REMOVE_RECURSE "${SCRATCH}/data")
    file(COPY "${profile_data}" DESTINATION "${SCRATCH}")
  endif()
  set(SCRATCH "${SCRATCH}" PARENT_SCOPE)
endfunction()

# Plays the compiled <dmo> in <scratch>; a run that fails to exit 0 or says something is missing
# is a problem of <row>.
function(lw_play row scratch dmo)
  program_run("${scratch}" "${game}" rc out ARGS -play "-demofile=${dmo}")
  if(NOT rc EQUAL 0 OR out MATCHES "Sanitizer|runtime error")
    lw_problem(${row} "exit code ${rc}:\n${out}")
  endif()
  program_expect_nothing_missing("${scratch}" "${row}")
endfunction()

# What a run left in the current profile of <scratch>, as lists <prefix>_<field>: place ([Main]
# LastScene), progress, diary (the manor's records as "<name>,<number>", sorted: their order is the
# order they came in), hall ([Scenes] hall: the open close-ups as "close-ups=<names>", each saved
# item as "<name>=<state>", sorted), pool ([Pools] manor: "<item>=<state>" in its order) and places
# (the [PlacesToCome] entries in order); a field the profile lacks is "(none)".
function(lw_read scratch prefix)
  e2e_profile_batch("${scratch}" v "get|Main|LastScene" "get|Main|Progress" "get|Notebook|manor"
    "get|Scenes|hall" "get|Pools|manor" "file")
  set(n 0)
  foreach(field place progress diary hall pool)
    set(value "(none)")
    if(v_rc_${n} EQUAL 0)
      set(value "${v_out_${n}}")
    endif()
    set(${field} "${value}")
    math(EXPR n "${n} + 1")
  endforeach()
  # "<page>,<new record>" and then each record's name and number.
  if(NOT diary STREQUAL "(none)")
    string(REPLACE "," ";" fields "${diary}")
    list(SUBLIST fields 2 -1 fields)
    set(diary "")
    list(LENGTH fields left)
    while(left GREATER 1)
      list(POP_FRONT fields name number)
      list(APPEND diary "${name},${number}")
      math(EXPR left "${left} - 2")
    endwhile()
    list(SORT diary)
  endif()
  if(NOT hall STREQUAL "(none)")
    set(state "${hall}")
    set(hall "")
    if(state MATCHES "<Scene[^>]* draw_fields=\"([^\"]*)\"")
      list(APPEND hall "close-ups=${CMAKE_MATCH_1}")
    endif()
    string(REGEX MATCHALL "<(Item|Field) [^>]*>" entries "${state}")
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^<Item state=\"([^\"]*)\" name=\"([^\"]*)\" */>$")
        list(APPEND hall "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}")
      else()
        list(APPEND hall "${entry}")
      endif()
    endforeach()
    list(SORT hall)
  endif()
  if(NOT pool STREQUAL "(none)")
    string(REGEX MATCHALL "item=\"[^\"]*\" item_state=\"[^\"]*\"" entries "${pool}")
    set(pool "")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^item=\"([^\"]*)\" item_state=\"([^\"]*)\"$" "\\1=\\2" entry "${entry}")
      list(APPEND pool "${entry}")
    endforeach()
  endif()
  set(places "")
  if(v_rc_5 EQUAL 0 AND EXISTS "${v_out_5}")
    file(STRINGS "${v_out_5}" lines)
    e2e_ini_section(lines PlacesToCome section)
    foreach(line IN LISTS section)
      if(line MATCHES "^[0-9]+=(.*)$")
        list(APPEND places "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  foreach(field place progress diary hall pool places)
    set(${prefix}_${field} "${${field}}" PARENT_SCOPE)
  endforeach()
endfunction()

# A problem of <row> unless <scratch>'s profile holds what the row "read" left (read_<field>),
# naming what it lacks and what it has besides.
function(lw_expect_as_read row scratch)
  lw_read("${scratch}" got)
  foreach(field place progress diary hall pool places)
    if("${got_${field}}" STREQUAL "${read_${field}}")
      continue()
    endif()
    set(lacks ${read_${field}})
    set(besides ${got_${field}})
    if(lacks AND besides)
      list(REMOVE_ITEM lacks ${got_${field}})
      list(REMOVE_ITEM besides ${read_${field}})
    endif()
    list(JOIN got_${field} ", " got)
    list(JOIN read_${field} ", " wanted)
    list(JOIN lacks ", " lacks)
    list(JOIN besides ", " besides)
    lw_problem(${row} "the profile's ${field} is [${got}], where the letter read first left "
      "[${wanted}] (lacking [${lacks}], besides [${besides}])")
  endforeach()
  string(REGEX REPLACE ",[^;]*" "" names "${got_diary}")
  list(LENGTH names count)
  list(REMOVE_DUPLICATES names)
  list(LENGTH names distinct)
  if(NOT count EQUAL distinct)
    lw_problem(${row} "a diary record counted twice: ${got_diary}")
  endif()
endfunction()

# How often the log of <scratch> holds <needle>.
function(lw_count_in_log scratch needle out)
  set(count 0)
  set(log "${scratch}/data/Lanternmoor/log.html")
  if(EXISTS "${log}")
    file(READ "${log}" text)
    string(FIND "${text}" "${needle}" at)
    while(NOT at EQUAL -1)
      math(EXPR count "${count} + 1")
      string(LENGTH "${needle}" length)
      math(EXPR at "${at} + ${length}")
      string(SUBSTRING "${text}" ${at} -1 text)
      string(FIND "${text}" "${needle}" at)
    endwhile()
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# The level won, then the letter's cut scene: in the trace of <scratch> the level's win sound comes
# before the movie's start, and the log tells the cut scene's end once.
program_sound_start("${game}" winCheme win_sound)
function(lw_expect_level_then_letter row scratch)
  file(READ "${scratch}/trace.txt" trace)
  string(FIND "${trace}" "${win_sound}" won)
  string(FIND "${trace}" "letter.dat" letter)
  lw_count_in_log("${scratch}" "Movie \"letter\" finished" ends)
  if(won EQUAL -1 AND NOT letter EQUAL -1)
    lw_problem(${row} "the level was dropped: never won (no win sound in the trace), the letter's "
      "cut scene played instead (its end told ${ends} times)")
  elseif(won EQUAL -1)
    lw_problem(${row} "neither the level was won nor the letter's cut scene started")
  elseif(letter EQUAL -1)
    lw_problem(${row} "the level was won, but the letter's cut scene never started")
  elseif(letter LESS won)
    lw_problem(${row} "the letter's cut scene started before the level was won")
  endif()
  if(NOT ends EQUAL 1)
    lw_problem(${row} "the log tells the letter's cut scene's end ${ends} times, not once")
  endif()
endfunction()

# The game ended inside the level, the letter waiting behind it: the wait ran out (asking for the
# cut scene), the cut scene never played, the place to resume is the level and the one to come the
# cut scene.
function(lw_expect_left_in_level row scratch)
  lw_count_in_log("${scratch}" "Wait of 1 s in scene \"hall\" runs out" ran_out)
  lw_count_in_log("${scratch}" "Movie \"letter\" finished" ends)
  if(NOT ran_out EQUAL 1 OR NOT ends EQUAL 0)
    lw_problem(${row} "the letter's wait ran out ${ran_out} times and its cut scene ended ${ends} "
      "times before the end in the level, not 1 and 0")
  endif()
  lw_read("${scratch}" left)
  list(LENGTH left_places count)
  if(NOT left_place MATCHES "^hog:library,hall," OR NOT count EQUAL 1
     OR NOT left_places MATCHES "^movie:letter,hall,")
    lw_problem(${row} "ended inside the level, the profile has LastScene \"${left_place}\" and "
      "[PlacesToCome] \"${left_places}\", not the level and the letter's cut scene behind it")
  endif()
endfunction()

# A restart on what <from> left: Play resumes the level, every object, the trash dialog closed, and
# the letter's cut scene to its end; the same end as the row "read".
function(lw_restart row from)
  lw_scratch(${row}_restart FROM "${from}")
  lw_play(${row} "${SCRATCH}" "${WORK_DIR}/resume.dmo")
  program_keep_screenshots("${SCRATCH}" "${screens}/${row}" resumed_level letter_cut_scene)
  lw_count_in_log("${SCRATCH}" "Wait of " waits)
  if(NOT waits EQUAL 0)
    lw_problem(${row} "the restart ran the letter's wait again")
  endif()
  lw_expect_level_then_letter(${row} "${SCRATCH}")
  lw_expect_as_read(${row} "${SCRATCH}")
endfunction()

foreach(demo read shelf resume)
  e2e_demo_compile("${DATA_DIR}/letter_wait_${demo}.demo" "${game}" "${WORK_DIR}/${demo}.dmo")
endforeach()
# Rows closed and killed: the shelf's demo up to the level's first find, the level left to stand
# (shown from about update 430), the window closed at update 1300; the kill holds the game at 8 s
# of its clock (about update 760) first.
file(STRINGS "${shelf_script}" lines ENCODING UTF-8)
set(left_at 1300)
set(text "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    continue()
  elseif(line MATCHES "^([0-9]+) hog-click ")
    break()
  elseif(line MATCHES "^total ")
    set(line "total ${left_at}")
  endif()
  string(APPEND text "${line}\n")
endforeach()
file(WRITE "${WORK_DIR}/left.demo" "${text}${left_at} close\n")
e2e_demo_compile("${WORK_DIR}/left.demo" "${game}" "${WORK_DIR}/left.dmo")

# Row read: what the letter's step and then the level leave.
lw_scratch(read)
set(read_dir "${SCRATCH}")
lw_play(read "${read_dir}" "${WORK_DIR}/read.dmo")
lw_read("${read_dir}" read)
foreach(check "place|scene:hall" "progress|0.133333" "places|")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 field)
  list(GET check 1 value)
  if(NOT "${read_${field}}" STREQUAL "${value}")
    lw_problem(read "the profile's ${field} is \"${read_${field}}\", not \"${value}\"")
  endif()
endforeach()
if(NOT read_diary STREQUAL "1,1;2,1;3,1")
  lw_problem(read "the manor's diary holds \"${read_diary}\", not the records 1, 2 and 3")
endif()
foreach(item "shelf=searched" "letter=pool" "door=open" "chest=empty")
  list(FIND read_hall "${item}" at)
  if(at EQUAL -1)
    lw_problem(read "the hall's saved items [${read_hall}] lack ${item}")
  endif()
endforeach()
if(NOT read_pool STREQUAL "hall:book=pool;hall:quill=pool")
  lw_problem(read "the manor's pool holds [${read_pool}], not the book and then the quill")
endif()
file(READ "${read_dir}/trace.txt" trace)
string(FIND "${trace}" "${win_sound}" won)
lw_count_in_log("${read_dir}" "Movie \"letter\" finished" ends)
if(won EQUAL -1 OR NOT ends EQUAL 1)
  lw_problem(read "the level's win sound at ${won} of the trace, the letter's cut scene ended "
    "${ends} times")
endif()
get_property(read_problems GLOBAL PROPERTY lw_problems)
if(read_problems)
  message(FATAL_ERROR "the control row, whose end the others must reach, went wrong:\n${read_problems}")
endif()

# Row shelf: the click into the wait's last part, the level and then the cut scene in one run.
lw_scratch(shelf)
set(shelf_dir "${SCRATCH}")
lw_play(shelf "${shelf_dir}" "${WORK_DIR}/shelf.dmo")
program_keep_screenshots("${shelf_dir}" "${screens}/shelf" level letter_cut_scene)
# The timing that makes the race: the wait ran out after the shelf's click, within the page turn
# into the level ([Game] ScreenFade, in updates of 10 ms).
file(STRINGS "${shelf_script}" click REGEX "^[0-9]+ click data/scenes/hall room/shelf$")
string(REGEX MATCH "^[0-9]+" clicked "${click}")
file(STRINGS "${game}/res/game.ini" fade REGEX "^ScreenFade=")
if(NOT fade MATCHES "^ScreenFade=([0-9]*)\\.?([0-9]*)$")
  message(FATAL_ERROR "the copy's game.ini has no [Game] ScreenFade: ${fade}")
endif()
string(SUBSTRING "${CMAKE_MATCH_2}00" 0 2 hundredths)
math(EXPR turn "0${CMAKE_MATCH_1} * 100 + ${hundredths}")
math(EXPR turned "${clicked} + ${turn}")
file(STRINGS "${shelf_dir}/data/Lanternmoor/log.html" waits REGEX "Wait of 1 s in scene \"hall\"")
string(REGEX MATCHALL "(starts|runs out) at update [0-9]+" waits "${waits}")
if(NOT waits MATCHES "^starts at update ([0-9]+);runs out at update ([0-9]+)$")
  lw_problem(shelf "the log shows the letter's wait as \"${waits}\", not one start and one run-out")
elseif(CMAKE_MATCH_2 LESS_EQUAL clicked OR CMAKE_MATCH_2 GREATER turned)
  lw_problem(shelf "the letter's wait ran out at update ${CMAKE_MATCH_2}, not while the page "
    "turned into the level (updates ${clicked} to ${turned}): the shelf's click no longer makes the "
    "race and needs moving")
else()
  message(STATUS "shelf: the letter's wait started at update ${CMAKE_MATCH_1}, the shelf was clicked at "
    "${clicked}, the wait ran out at ${CMAKE_MATCH_2}, inside the page turn into the level (to ${turned})")
endif()
lw_expect_level_then_letter(shelf "${shelf_dir}")
lw_expect_as_read(shelf "${shelf_dir}")

# Row closed: the window closed inside the level, then a restart.
lw_scratch(closed)
lw_play(closed "${SCRATCH}" "${WORK_DIR}/left.dmo")
lw_expect_left_in_level(closed "${SCRATCH}")
lw_restart(closed "${SCRATCH}")

# Row killed: the same playback held at 8 s of its clock and killed there, before its close.
lw_scratch(killed)
set(killed_dir "${SCRATCH}")
set(hold_ms 8000)
set(held "PAVO_HOLD_AT: held at ${hold_ms} ms")
e2e_env("${killed_dir}" env)
e2e_background("${killed_dir}" run IN "${game}" COMMAND env -u DISPLAY ${env} PAVO_HOLD_AT=${hold_ms}
  "${game}/lanternmoor" -play "-demofile=${WORK_DIR}/left.dmo")
# Until it holds, or ends without holding (ten minutes at most: a sanitizer build on a loaded
# machine).
set(holding OFF)
foreach(round RANGE 6000)
  if(EXISTS "${killed_dir}/run.out")
    file(READ "${killed_dir}/run.out" out)
    string(FIND "${out}" "${held}" at)
    if(NOT at EQUAL -1)
      set(holding ON)
      break()
    endif()
  endif()
  if(EXISTS "${killed_dir}/run.rc")
    break()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(holding)
  file(READ "${killed_dir}/run.pid" pid)
  string(STRIP "${pid}" pid)
  execute_process(COMMAND kill -KILL ${pid})
endif()
e2e_wait_for("${killed_dir}/run.rc" "\n" "the game's end")
file(READ "${killed_dir}/run.rc" rc)
string(STRIP "${rc}" rc)
file(READ "${killed_dir}/trace.txt" trace)
if(NOT holding OR NOT rc EQUAL 137 OR trace MATCHES "SW_HIDE")
  file(READ "${killed_dir}/run.out" out)
  lw_problem(killed "not killed while held inside the level before the close (exit code ${rc}):\n${out}")
endif()
lw_expect_left_in_level(killed "${killed_dir}")
lw_restart(killed "${killed_dir}")

get_property(problems GLOBAL PROPERTY lw_problems)
if(problems)
  message(FATAL_ERROR "the level asked for while the letter's wait runs out:\n${problems}")
endif()
message(STATUS "the level came first and the letter's cut scene after it, closed and killed "
  "inside the level too; screenshots in ${screens}")
