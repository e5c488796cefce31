# The game ended inside every wait of the content, and a restart on what it left finishes the step.
# A step may run part of its actions after a <Wait> (StepEnds.cmake); whatever ends the game while
# the wait runs must end the step at once, before the profile is written, so that no file holds the
# part of a step before its wait alone, and a cut scene the step asks for is the place the next Play
# starts from.
#
# The waits are the <Wait> elements of the program folder's scene files, so a wait added to the
# content later is covered; each must be seen running in the logs of the whole-game demo's
# playbacks (e2e.whole_game, whose work folder this test reads: ROAD_DIR), else it is "a wait the
# road never reaches". For each wait, at the first update it runs, at its last and at one between,
# two rows, each the wait's segment played from the data the road started it from:
#   close   the window closed there (PAVO_CLOSE_AT)
#   signal  SIGTERM sent from outside there: hold_signal.py starts the program with PAVO_HOLD_AT,
#           waits for it to hold, sends the signal and waits for the exit
# The log must show the end landed inside the wait: the wait's start, then the step ended at once,
# and no natural end of the wait before it. The exit code is 0; a wait that leads to a cut scene or
# a scene leaves it as the place ([Main] LastScene=movie:<name>,... or scene:<name>). A restart on
# those files (resume.demo: Play; Esc once a cut scene shows, which runs its end actions) closes the
# window soon after: what it saves must be what the uncut playback saved when closed at the
# segment's next click after the wait (the story's end, the place, the progress, every diary's
# records, pools and scene's item states), so each record and part of progress counts once.
#
# The clock time of an update is not fixed (the loop catches up after loading), so the first and
# last times are searched, in steps of 10 ms: a close there lands inside the wait, and 10 ms sooner
# (later) it lands before the wait starts (after it ran out). A close that landed inside tells where
# the wait started: its log's time of the step's end less that of the wait's start.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/WholeGame.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/StepEnds.cmake)
cmake_policy(SET CMP0054 NEW)
cmake_policy(SET CMP0007 NEW)

set(parts_dir "${DATA_DIR}/whole_game")
file(REMOVE_RECURSE "${WORK_DIR}")
program_copy(game)
if(NOT EXISTS "${ROAD_DIR}/segments.txt")
  message(FATAL_ERROR "no ${ROAD_DIR}/segments.txt: e2e.whole_game has not played the road")
endif()

# Ends the scratch folder <name>'s run of <dmo> from <from> at clock time <ms>: <how> is "close"
# (PAVO_CLOSE_AT) or "signal" (SIGTERM while PAVO_HOLD_AT holds). Fails unless it exits 0 with a
# clean log. Sets SCRATCH to the run's folder.
function(step_ends_cut how name from dmo ms)
  whole_game_scratch(${name} "${from}")
  if(how STREQUAL "close")
    program_run("${SCRATCH}" "${game}" rc out ENV "PAVO_CLOSE_AT=${ms}" ARGS -play "-demofile=${dmo}")
  else()
    e2e_env("${SCRATCH}" env)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${env} "PAVO_HOLD_AT=${ms}"
      ${PYTHON} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hold_signal.py"
      "${game}/lanternmoor" -play "-demofile=${dmo}"
      WORKING_DIRECTORY "${game}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 2400)
    string(APPEND out "${err}")
    e2e_expect_contains("${out}" "PAVO_HOLD_AT: held at ${ms} ms" "${name}'s output")
    file(READ "${SCRATCH}/trace.txt" trace)
    e2e_expect_contains("${trace}" "signal SIGTERM -> WM_CLOSE" "${name}'s trace")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit code ${rc}, not 0:\n${out}")
  endif()
  e2e_expect_absent("${out}" "${name}'s output" "Sanitizer" "runtime error")
  program_expect_nothing_missing("${SCRATCH}" "${name}")
  set(SCRATCH "${SCRATCH}" PARENT_SCOPE)
endfunction()

# Where a close at <ms> lands against wait <tag> (kept across calls: each time is played once):
# sets <prefix>_kind, <prefix>_ended, <prefix>_update and <prefix>_gap as step_ends_landing does, and
# <prefix>_dir to the run's folder.
function(step_ends_land tag ms prefix)
  get_property(known GLOBAL PROPERTY step_ends_${tag}_${ms})
  if(NOT known)
    get_property(wait GLOBAL PROPERTY step_ends_${tag})
    string(REPLACE "|" ";" wait "${wait}")
    list(GET wait 0 from)
    list(GET wait 1 dmo)
    list(GET wait 2 ordinal)
    list(GET wait 3 scene)
    list(GET wait 4 time)
    step_ends_cut(close ${tag}_close_${ms} "${from}" "${dmo}" ${ms})
    set(log "${WORK_DIR}/${tag}_close_${ms}/data/Lanternmoor/log.html")
    step_ends_landing("${log}" ${ordinal} ${scene} ${time} l)
    set(known "${l_kind}|${l_ended}|${l_update}|${l_gap}|${WORK_DIR}/${tag}_close_${ms}")
    set_property(GLOBAL PROPERTY step_ends_${tag}_${ms} "${known}")
    get_property(runs GLOBAL PROPERTY step_ends_runs)
    string(APPEND runs " ${tag}:${ms}=${l_kind}")
    set_property(GLOBAL PROPERTY step_ends_runs "${runs}")
  endif()
  string(REPLACE "|" ";" known "${known}")
  foreach(field kind ended update gap dir)
    list(POP_FRONT known value)
    set(${prefix}_${field} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

# The clock times of the first and the last 10 ms step at which a close lands inside wait <tag>
# (starting <start>, running out <end>, <length> ms long), and one strictly between them.
function(step_ends_edges tag start end length first_var between_var last_var)
  # The clock runs at least 10 ms an update: a close at ten times the middle update comes no later
  # than the middle. From there, halves of the span known to hold the wait.
  math(EXPR x "(${start} + ${end}) / 2 * 10")
  math(EXPR half "(${end} - ${start}) * 5")
  set(low "")
  set(high "")
  foreach(try RANGE 12)
    step_ends_land(${tag} ${x} at)
    if(at_kind STREQUAL "inside")
      break()
    elseif(at_kind STREQUAL "before")
      set(low ${x})
    else()
      set(high ${x})
    endif()
    if(NOT low STREQUAL "" AND NOT high STREQUAL "")
      math(EXPR x "(${low} + ${high}) / 20 * 10")
    elseif(NOT low STREQUAL "")
      math(EXPR x "${x} + ${half}")
    else()
      math(EXPR x "${x} - ${half}")
    endif()
  endforeach()
  if(NOT at_kind STREQUAL "inside")
    get_property(runs GLOBAL PROPERTY step_ends_runs)
    message(FATAL_ERROR "${tag}: no close lands inside the wait:${runs}")
  endif()
  # The step ended <gap> ms after the wait started, at the clock time of the close or a little later:
  # the wait started at <x> - <gap> or a little later, and ran out <length> ms after its start. A
  # step not ended at once (which its rows tell) gives no gap: then the wait is taken to start at
  # ten times its update, the earliest it can, and the edges are walked to from there.
  set(between ${x})
  set(gap "${at_gap}")
  if(gap STREQUAL "")
    math(EXPR gap "${x} - ${start} * 10")
  endif()
  math(EXPR first "(${x} - ${gap}) / 10 * 10 + 10")
  math(EXPR last "(${x} - ${gap} + ${length}) / 10 * 10")
  # Found in a step or two, unless the guess is far off; never further than the wait is long.
  math(EXPR tries "${end} - ${start} + 2")
  foreach(edge first last)
    if(edge STREQUAL "first")
      set(outside before)
      set(step -10)
    else()
      set(outside after)
      set(step 10)
    endif()
    set(x ${${edge}})
    set(found "")
    foreach(try RANGE ${tries})
      step_ends_land(${tag} ${x} at)
      if(at_kind STREQUAL outside)
        math(EXPR x "${x} - ${step}")
        continue()
      elseif(NOT at_kind STREQUAL "inside")
        break()
      endif()
      math(EXPR beyond "${x} + ${step}")
      step_ends_land(${tag} ${beyond} next)
      if(next_kind STREQUAL outside)
        set(found ${x})
        break()
      elseif(NOT next_kind STREQUAL "inside")
        break()
      endif()
      set(x ${beyond})
    endforeach()
    if(found STREQUAL "")
      get_property(runs GLOBAL PROPERTY step_ends_runs)
      message(FATAL_ERROR "${tag}: the ${edge} time a close lands inside the wait is not where its log "
        "puts it:${runs}")
    endif()
    set(${edge} ${found})
  endforeach()
  # The close that found the wait is the one between, unless it found an edge.
  if(between LESS_EQUAL first OR between GREATER_EQUAL last)
    math(EXPR between "(${first} + ${last}) / 20 * 10")
  endif()
  set(${first_var} ${first} PARENT_SCOPE)
  set(${between_var} ${between} PARENT_SCOPE)
  set(${last_var} ${last} PARENT_SCOPE)
endfunction()

# Writes <out>: the restart of a row. resume.demo (Play, with the head of the segment's <script>);
# when the wait leads to <movie>, Esc once the cut scene shows, as the road leaves the flame's and
# "mov_22": its end actions run there; the window closed 300 updates after resume.demo's end. Sets
# <closed_var> to the update of the close.
function(step_ends_restart_demo script movie out closed_var)
  step_ends_script_lines("${script}" lines head)
  file(STRINGS "${parts_dir}/resume.demo" resume ENCODING UTF-8 REGEX "^(length [0-9]+|[0-9]+ .*)$")
  set(body "")
  foreach(line IN LISTS resume)
    if(line MATCHES "^length ([0-9]+)$")
      set(length "${CMAKE_MATCH_1}")
    else()
      string(APPEND body "${line}\n")
    endif()
  endforeach()
  if(NOT movie STREQUAL "")
    math(EXPR escape "${length} + 100")
    math(EXPR up "${escape} + 1")
    string(APPEND body "${escape} key-down 27\n${up} key-up 27\n")
  endif()
  math(EXPR closed "${length} + 300")
  file(WRITE "${out}" "${head}total ${closed}\n${body}${closed} close\n")
  set(${closed_var} ${closed} PARENT_SCOPE)
endfunction()

# The segments the road played, each with the folder it started from, and the waits their first
# playbacks' logs show.
file(STRINGS "${ROAD_DIR}/segments.txt" segments)
set(road "")
foreach(segment IN LISTS segments)
  if(NOT segment MATCHES "^([^|]+)\\|(.*)$")
    message(FATAL_ERROR "${ROAD_DIR}/segments.txt: cannot read \"${segment}\"")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(from "${CMAKE_MATCH_2}")
  step_ends_road_waits("${ROAD_DIR}/${name}/data/Lanternmoor/log.html" waits)
  foreach(wait IN LISTS waits)
    list(APPEND road "${name}|${from}|${wait}")
  endforeach()
endforeach()

# Every wait of the content is reached: the first time the road runs a wait of that scene and time
# not taken by another.
step_ends_content_waits("${game}" content)
if(NOT content)
  message(FATAL_ERROR "the scene files of ${game}/data/scenes hold no wait")
endif()
set(never "")
set(rows "")
set(taken "")
foreach(wait IN LISTS content)
  if(NOT wait MATCHES "^([^|]*)\\|([^|]*)\\|([^|]*)$")
    message(FATAL_ERROR "cannot read the wait \"${wait}\"")
  endif()
  set(scene "${CMAKE_MATCH_1}")
  set(time "${CMAKE_MATCH_2}")
  set(place "${CMAKE_MATCH_3}")
  set(found "")
  set(index 0)
  foreach(run IN LISTS road)
    list(FIND taken ${index} used)
    if(run MATCHES "^[^|]+\\|[^|]*\\|${scene}\\|${time}\\|" AND used EQUAL -1)
      set(found "${run}")
      list(APPEND taken ${index})
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(found STREQUAL "")
    string(APPEND never "  the wait of ${time} s in scene \"${scene}\"\n")
  else()
    list(APPEND rows "${found}|${place}")
  endif()
endforeach()
if(NOT never STREQUAL "")
  message(FATAL_ERROR "a wait the road never reaches (no playback of e2e.whole_game shows it "
    "running):\n${never}")
endif()

# The rows of every wait; what they did not show is gathered, so one run names every failing row.
set(problems "")
set(report "")
set(count 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 segment)
  list(GET fields 1 from)
  list(GET fields 2 scene)
  list(GET fields 3 time)
  list(GET fields 4 start)
  list(GET fields 5 end)
  list(GET fields 6 length)
  list(GET fields 7 ordinal)
  list(GET fields 8 place)
  set(movie "")
  if(place MATCHES "^movie:(.*)$")
    set(movie "${CMAKE_MATCH_1}")
  endif()
  math(EXPR count "${count} + 1")
  set(tag "wait${count}_${scene}")
  set(what "the wait of ${time} s in scene \"${scene}\" (${segment}, updates ${start} to ${end})")
  set(script "${ROAD_DIR}/${segment}.demo")
  set(dmo "${ROAD_DIR}/${segment}.dmo")
  set_property(GLOBAL PROPERTY step_ends_${tag} "${from}|${dmo}|${ordinal}|${scene}|${time}")

  # What the uncut playback saves once the step has shown its results: closed at the next click.
  step_ends_next_click("${script}" ${end} until)
  step_ends_prefix_script("${script}" ${until} "${WORK_DIR}/${tag}_uncut.demo")
  e2e_demo_compile("${WORK_DIR}/${tag}_uncut.demo" "${game}" "${WORK_DIR}/${tag}_uncut.dmo")
  step_ends_play(${tag}_uncut "${from}" "${WORK_DIR}/${tag}_uncut.dmo")
  step_ends_summary("${SCRATCH}" uncut)
  step_ends_restart_demo("${script}" "${movie}" "${WORK_DIR}/${tag}_restart.demo" closed)
  e2e_demo_compile("${WORK_DIR}/${tag}_restart.demo" "${game}" "${WORK_DIR}/${tag}_restart.dmo")

  step_ends_edges(${tag} ${start} ${end} ${length} first between last)
  string(APPEND report "${what}: the first ${first} ms, between ${between} ms, the last ${last} ms\n")
  foreach(point "first|${first}" "between|${between}" "last|${last}")
    string(REPLACE "|" ";" point "${point}")
    list(GET point 0 at)
    list(GET point 1 ms)
    foreach(how close signal)
      set(name "${tag}_${at}_${how}")
      if(how STREQUAL "close")
        step_ends_land(${tag} ${ms} cut)
      else()
        step_ends_cut(signal ${name} "${from}" "${dmo}" ${ms})
        set(cut_dir "${SCRATCH}")
        step_ends_landing("${cut_dir}/data/Lanternmoor/log.html" ${ordinal} ${scene} ${time} cut)
      endif()
      set(row_name "${what}, ${how} at its ${at} update (${ms} ms)")
      set(wrong "")
      if(NOT cut_kind STREQUAL "inside")
        string(APPEND wrong "  the end landed ${cut_kind} the wait\n")
      elseif(NOT cut_ended)
        string(APPEND wrong "  the end came while the wait ran, but the step was not ended at once "
          "(\"The step under way ends at once\", then the wait running out)\n")
      else()
        string(APPEND report "  ${how} at ${ms} ms: the step ended at update ${cut_update}\n")
      endif()
      # The place the step leads to: a cut scene with the way on after it, or a scene.
      if(NOT place STREQUAL "")
        e2e_profile("${cut_dir}" rc left_at get Main LastScene)
        if(NOT "${left_at}," MATCHES "^${place},")
          string(APPEND wrong "  the place to resume is \"${left_at}\", not \"${place}\"\n")
        endif()
      endif()
      if(cut_kind STREQUAL "inside")
        step_ends_play(${name}_restart "${cut_dir}" "${WORK_DIR}/${tag}_restart.dmo")
        step_ends_summary("${SCRATCH}" restarted)
        if(NOT restarted STREQUAL uncut)
          string(APPEND wrong "  the restart, closed at its update ${closed}, saved otherwise than the uncut "
            "playback closed at update ${until}:\n--- uncut\n${uncut}--- restarted\n${restarted}")
        endif()
        if(NOT movie STREQUAL "")
          file(READ "${SCRATCH}/trace.txt" trace)
          string(FIND "${trace}" "movies\\${movie}.dat" at_movie)
          if(at_movie EQUAL -1)
            string(APPEND wrong "  the restart never played the cut scene \"${movie}\"\n")
          endif()
        endif()
      endif()
      if(NOT wrong STREQUAL "")
        # The row's log lines and what the end left, for whoever mends it.
        file(STRINGS "${cut_dir}/data/Lanternmoor/log.html" lines REGEX "Wait of |The step under way")
        set(log "")
        foreach(line IN LISTS lines)
          string(REGEX REPLACE "<[^>]*>" "" line "${line}")
          string(REGEX REPLACE "^.* : ([0-9:.]+ : )" "\\1" line "${line}")
          string(APPEND log "    ${line}\n")
        endforeach()
        step_ends_summary("${cut_dir}" left)
        string(APPEND problems "${row_name}:\n${wrong}  its log:\n${log}--- what it left\n${left}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH rows waits)
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "the game ended inside the content's ${waits} waits:\n${report}"
    "what went wrong:\n${problems}")
endif()
message(STATUS "the game ended inside the content's ${waits} waits, each at its first update, its last and "
  "one between, by a close and by SIGTERM, and restarted:\n${report}")
