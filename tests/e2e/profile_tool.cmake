# The profile tool on a fresh per-user folder: a Cyrillic player created and named in
# "settings.ini", values written with the store's checksum and read back by a later process, a
# field's saved state picked out of its scene's state, another profile read without becoming
# current, a tampered file refused as the game refuses it, and the lock15's turns and the puzzle's
# drags written from saved workshops on the program folder GAME_DIR.
cmake_policy(SET CMP0007 NEW) # the batches' lists hold empty outputs
set(data "${WORK_DIR}/data")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${data}")

# Runs the tool; RC and OUT get its exit code and standard output (stripped).
function(tool rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${data}" PAVO_HEADLESS=1 ${PROFILE_TOOL} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Runs the tool and fails unless it exits with EXPECTED_RC and prints EXPECTED_OUT.
function(expect expected_rc expected_out)
  tool(rc out ${ARGN})
  if(NOT rc STREQUAL "${expected_rc}" OR NOT out STREQUAL "${expected_out}")
    message(FATAL_ERROR "profile_tool ${ARGN}: exit ${rc}, printed \"${out}\"; expected exit ${expected_rc}, \"${expected_out}\"")
  endif()
endfunction()

# The step writers' cases run in batches: queue() adds a command (its arguments) and
# expect_later() one with its expected exit code and output; run_queue() runs the queued ones in
# one start of the tool ("profile_tool batch"), sets RC_<n> and OUT_<n> (stripped) of the n-th, from
# 0, in the caller's scope, checks those given with expect_later() and empties the queue. The
# store's own cases above run one process each: what one process writes, a later one must read.
set(queued "")
set(queued_count 0)
set(expected "")
# The batch line of a command: its arguments separated by tabs, with \\, \n and \t for those
# characters in them.
function(batch_line out)
  set(words "")
  foreach(arg IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\n" "\\n" arg "${arg}")
    string(REPLACE "\t" "\\t" arg "${arg}")
    list(APPEND words "${arg}")
  endforeach()
  list(JOIN words "\t" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
function(queue)
  batch_line(line ${ARGV})
  set(queued "${queued}${line}\n" PARENT_SCOPE)
  math(EXPR n "${queued_count} + 1")
  set(queued_count ${n} PARENT_SCOPE)
  list(APPEND expected "-" "-") # checked by the caller
  set(expected "${expected}" PARENT_SCOPE)
endfunction()
function(expect_later expected_rc expected_out)
  batch_line(line ${ARGN})
  set(queued "${queued}${line}\n" PARENT_SCOPE)
  math(EXPR n "${queued_count} + 1")
  set(queued_count ${n} PARENT_SCOPE)
  list(APPEND expected "${expected_rc}" "${expected_out}")
  set(expected "${expected}" PARENT_SCOPE)
endfunction()
function(run_queue)
  file(WRITE "${WORK_DIR}/batch.txt" "${queued}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${data}" PAVO_HEADLESS=1 ${PROFILE_TOOL} batch
    INPUT_FILE "${WORK_DIR}/batch.txt" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "[^\n]*\n" lines "${out}")
  string(REGEX MATCHALL "[^\n]*\n" commands "${queued}")
  set(n 0)
  set(text "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^exit (-?[0-9]+)\n$")
      string(APPEND text "${line}")
      continue()
    endif()
    set(got_rc "${CMAKE_MATCH_1}")
    string(STRIP "${text}" text)
    math(EXPR at "${n} * 2")
    list(GET expected ${at} expected_rc)
    math(EXPR at "${at} + 1")
    list(GET expected ${at} expected_out)
    if(NOT expected_rc STREQUAL "-" AND (NOT got_rc STREQUAL expected_rc OR NOT text STREQUAL expected_out))
      list(GET commands ${n} command)
      string(REPLACE "\t" " " command "${command}")
      string(REPLACE "\\n" "\n" command "${command}")
      string(STRIP "${command}" command)
      message(FATAL_ERROR "profile_tool ${command}: exit ${got_rc}, printed \"${text}\"; expected exit ${expected_rc}, \"${expected_out}\"")
    endif()
    set(RC_${n} "${got_rc}" PARENT_SCOPE)
    set(OUT_${n} "${text}" PARENT_SCOPE)
    math(EXPR n "${n} + 1")
    set(text "")
  endforeach()
  if(NOT rc EQUAL 0 OR NOT n EQUAL queued_count)
    message(FATAL_ERROR "profile_tool batch: exit ${rc}, ${n} of ${queued_count} commands answered:\n${out}${err}")
  endif()
  set(queued "" PARENT_SCOPE)
  set(queued_count 0 PARENT_SCOPE)
  set(expected "" PARENT_SCOPE)
endfunction()

# No store yet: no current profile, nothing listed.
expect(1 "" current)
expect(0 "" list)

expect(0 "" create "Мария")
expect(0 "Мария" current)
expect(0 "041c043004400438044f" hex "Мария")
tool(rc file file)
if(NOT rc EQUAL 0 OR NOT file MATCHES "/Lanternmoor/profiles/profile0\\.prf$")
  message(FATAL_ERROR "the created profile's file is \"${file}\" (${rc})")
endif()
file(STRINGS "${file}" lines)
list(FIND lines "Name=041c043004400438044f" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the profile file does not hold the name's hex:\n${lines}")
endif()
if(NOT EXISTS "${data}/Lanternmoor/settings.ini")
  message(FATAL_ERROR "no settings.ini was written")
endif()

# Values: written in one process, read in the next (which checks the file's checksum).
expect(1 "" get Main LastScene)
expect(0 "" set Main LastScene "scene:hall")
expect(0 "scene:hall" get Main LastScene)
expect(0 "" set Scenes hall "<Scene draw_fields=\"safe\"><Field name=\"safe\" open=\"1\" /><Field name=\"main\" /></Scene>")
expect(0 "<Field name=\"safe\" open=\"1\" />" field hall safe)
expect(1 "" field hall door)
expect(1 "" field yard safe)

# Key names holding "=" or opening with "[" (diary names) stay one key each: the next process
# reads them under their names, the checksum still matching.
expect(0 "" set Notebook "a=b" "0,0")
expect(0 "" set Notebook "[x]" "1,0")
expect(0 "0,0" get Notebook "a=b")
expect(0 "1,0" get Notebook "[x]")
expect(1 "" get Notebook a)
expect(0 "scene:hall" get Main LastScene)

# A second player becomes current; the first is still read and written by name.
expect(0 "" create Bob)
expect(0 "Bob" current)
expect(0 "Bob\nМария" list)
expect(1 "" get Main LastScene)
expect(0 "scene:hall" --profile "Мария" get Main LastScene)
expect(0 "" --profile "Мария" set Main IsGameComplete 1)
expect(0 "1" --profile "Мария" get Main IsGameComplete)
expect(0 "Bob" current)
expect(0 "" select "Мария")
expect(0 "Мария" current)
expect(1 "" select Nobody)

# A value changed behind the store's back breaks the checksum: the store refuses the profile.
file(READ "${file}" text)
string(REPLACE "LastScene=scene:hall" "LastScene=scene:yard" text "${text}")
file(WRITE "${file}" "${text}")
tool(rc out get Main LastScene)
if(rc EQUAL 0)
  message(FATAL_ERROR "a tampered profile was read: \"${out}\"")
endif()

# The drawn games' steps from a saved workshop, on the program folder's scene and art.
expect(0 "" select Bob)
# A state written into the workshop's scene, checked to be taken; its command follows it.
macro(workshop_state state)
  expect_later(0 "" set Scenes workshop "<Scene>${state}</Scene>")
endmacro()
set(keys "lock0=\"0\" lock1=\"-3.14159\" lock2=\"0\" lock3=\"3.14159\"")
# The tiles one turn from solved, for each of the eight turns: the other way round solves them, a
# clockwise turn by a left click on the knob, a counterclockwise one by the right button over it.
set(folder "data/scenes/workshop lock15/zamok")
foreach(case "1;cw;3,0,2,4,1,5,6,7,8" "1;ccw;1,4,2,0,3,5,6,7,8" "2;cw;0,4,1,3,5,2,6,7,8"
    "2;ccw;0,2,5,3,1,4,6,7,8" "3;cw;0,1,2,6,3,5,7,4,8" "3;ccw;0,1,2,4,7,5,3,6,8" "4;cw;0,1,2,3,7,4,6,8,5"
    "4;ccw;0,1,2,3,5,8,6,4,7")
  list(GET case 0 knob)
  list(GET case 1 turned)
  list(GET case 2 parts)
  workshop_state("<Field name=\"lock15\" ${keys} parts=\"${parts}\" />")
  set(head "# The lock15 from its saved tiles ${parts}: 1 turns, one a second.")
  if(turned STREQUAL "cw")
    set(turn "905 point ${folder}_0${knob}/round_0${knob}\n905 mouse-button down -1\n906 mouse-button up -1")
  else()
    set(turn "905 click ${folder}_0${knob}/round_0${knob}")
  endif()
  expect_later(0 "${head}\n${turn}" lock15-turns "${GAME_DIR}" workshop lock15 905)
endforeach()
# Two turns (the first knob's block clockwise, then the fourth's): undone in the other order.
workshop_state("<Field name=\"lock15\" ${keys} parts=\"3,0,2,4,7,1,6,8,5\" />")
expect_later(0 "# The lock15 from its saved tiles 3,0,2,4,7,1,6,8,5: 2 turns, one a second.
0 point ${folder}_04/round_04
0 mouse-button down -1
1 mouse-button up -1
110 point ${folder}_01/round_01
110 mouse-button down -1
111 mouse-button up -1" lock15-turns "${GAME_DIR}" workshop lock15 0)
# Nothing to write: a key missing, tiles that are not the nine, no lock15 saved, no such field.
foreach(state
    "<Field name=\"lock15\" lock0=\"0\" lock1=\"0\" lock3=\"0\" parts=\"3,0,2,4,1,5,6,7,8\" />"
    "<Field name=\"lock15\" ${keys} parts=\"3,0,2,4,1,5,6,7,7\" />"
    "<Field name=\"lock15\" ${keys} parts=\"3,0,2,4,1,5,6,7\" />"
    "<Field name=\"lock15\" ${keys} />"
    "<Field name=\"puzzle\" />")
  workshop_state("${state}")
  expect_later(1 "" lock15-turns "${GAME_DIR}" workshop lock15 0)
endforeach()
expect_later(1 "" lock15-turns "${GAME_DIR}" workshop no_such_field 0)

# The puzzle as tests/e2e/data/puzzle_state.xml leaves it (the first part joined at its place, five
# loose parts side by side): each loose part pressed at its middle and dragged so its anchor meets
# the joined parts', the next one a neighbour of what is joined by then.
file(READ "${CMAKE_CURRENT_LIST_DIR}/data/puzzle_state.xml" puzzle)
string(STRIP "${puzzle}" puzzle)
expect_later(0 "" set Scenes workshop "${puzzle}")
queue(puzzle-drags "${GAME_DIR}" workshop puzzle 400)
set(drags ${queued_count})
# The second part under the third (later in the list, so in front): pressed where the third does
# not cover it, left of the third's body.
string(REPLACE "<Part x=\"509\" y=\"97\"" "<Part x=\"420\" y=\"97\"" overlapped "${puzzle}")
expect_later(0 "" set Scenes workshop "${overlapped}")
queue(puzzle-drags "${GAME_DIR}" workshop puzzle 0)
set(overlapped_drags ${queued_count})
# No joined part, or no saved parts: nothing to write.
string(REPLACE "is_complete=\"1\"" "is_complete=\"0\"" loose "${puzzle}")
foreach(state "${loose}" "<Scene><Field name=\"puzzle\" skip_time=\"0\" tutor=\"1\" /></Scene>")
  expect_later(0 "" set Scenes workshop "${state}")
  expect_later(1 "" puzzle-drags "${GAME_DIR}" workshop puzzle 0)
endforeach()
run_queue()

# The first puzzle: its drags in order, each press at the part's middle, each drop on the anchor.
math(EXPR drags "${drags} - 1")
set(rc "${RC_${drags}}")
set(out "${OUT_${drags}}")
string(REGEX MATCHALL "[0-9]+ mouse-to [0-9]+ [0-9]+\n[0-9]+ mouse-button down 1" presses "${out}")
string(REGEX MATCHALL "# puzzle/parts/0[2-6] onto" order "${out}")
string(REGEX MATCHALL "[0-9]+ mouse-to [0-9]+ [0-9]+\n[0-9]+ mouse-button up 1" drops "${out}")
set(expected_presses "400 mouse-to 609 207\n401 mouse-button down 1;440 mouse-to 744 207\n441 mouse-button down 1;480 mouse-to 609 353\n481 mouse-button down 1;520 mouse-to 744 353\n521 mouse-button down 1;560 mouse-to 609 499\n561 mouse-button down 1")
set(expected_drops "416 mouse-to 357 309\n420 mouse-button up 1;456 mouse-to 447 309\n460 mouse-button up 1;496 mouse-to 267 399\n500 mouse-button up 1;536 mouse-to 357 399\n540 mouse-button up 1;576 mouse-to 447 399\n580 mouse-button up 1")
if(NOT rc EQUAL 0 OR NOT presses STREQUAL expected_presses OR NOT drops STREQUAL expected_drops
   OR NOT order STREQUAL "# puzzle/parts/02 onto;# puzzle/parts/03 onto;# puzzle/parts/04 onto;# puzzle/parts/05 onto;# puzzle/parts/06 onto")
  message(FATAL_ERROR "the puzzle's drags (exit ${rc}):\n${out}")
endif()
# The overlapped one: the second part pressed left of the third's body.
math(EXPR overlapped_drags "${overlapped_drags} - 1")
set(rc "${RC_${overlapped_drags}}")
set(out "${OUT_${overlapped_drags}}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "parts/02 onto the joined parts\n[0-9]+ mouse-to ([0-9]+) ([0-9]+)\n")
  message(FATAL_ERROR "the overlapped puzzle's drags (exit ${rc}):\n${out}")
endif()
if(NOT CMAKE_MATCH_1 LESS 610)
  message(FATAL_ERROR "the second part is pressed at x ${CMAKE_MATCH_1}, where the third covers it:\n${out}")
endif()
