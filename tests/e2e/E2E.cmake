# Shared pieces of the whole-program tests: a scratch world per run (registry, per-user data,
# runtime folder for the single-instance guard, trace) and a headless run on the manual clock.
#
# e2e_scratch(<name>) sets SCRATCH to a fresh folder under the build's e2e folder.
# e2e_run(<scratch> <rc_var> <output_var> [ENV k=v ...] [ARGS ...]) runs PROGRAM there.
# e2e_probe_run(<scratch> <input> <close_at> <out_var> [ENV ...] [ARGS ...]) runs it with scripted
# input until close_at, frame hashes and the last frame written into the scratch folder, and fails
# on a non-zero exit. e2e_probe_time and e2e_mean_rgb read what a probe printed and drew.
# e2e_layerset(<layers file> <folder>) writes a layer set with the content generator.
# e2e_scene_run(<name> <close_at> <dir_var> <out_var> SCENE <scene> XML <file> INPUT <file>
# LAYERS <layers file> <folder> ...) runs the board probe on a quest scene in a fresh scratch
# folder holding the scene file and the layer sets (files of DATA_DIR, folders of the scratch).
# e2e_start(<scratch> <name> [ON_X] [IN <folder>] [ENV ...] [ARGS ...]) starts it in the background on
# the real clock, and e2e_stop(<scratch> <name> <rc_var>) ends it with SIGTERM.
# e2e_background(<scratch> <name> [IN <folder>] COMMAND ...) starts any command in the background;
# like e2e_start's, it ends when the test does, however the test ends.

function(e2e_scratch name)
  set(dir "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/registry" "${dir}/data" "${dir}/runtime")
  set(SCRATCH "${dir}" PARENT_SCOPE)
endfunction()

function(e2e_env scratch out)
  set(${out}
    "PAVO_HEADLESS=1" "PAVO_CLOCK=manual" "PAVO_DEBUG_OUTPUT=1"
    "PAVO_REGISTRY_DIR=${scratch}/registry" "XDG_DATA_HOME=${scratch}/data"
    "XDG_RUNTIME_DIR=${scratch}/runtime" "PAVO_TRACE=${scratch}/trace.txt"
    "SDL_AUDIODRIVER=dummy" PARENT_SCOPE)
endfunction()

function(e2e_run scratch rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${R_ENV} ${PROGRAM} ${R_ARGS}
    WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 240)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(e2e_expect_contains text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${needle}\" not found in:\n${text}")
  endif()
endfunction()

# Fails when <text> holds any of the needles after <what>, showing where.
function(e2e_expect_absent text what)
  foreach(needle ${ARGN})
    string(FIND "${text}" "${needle}" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${text}" ${at} 300 context)
      message(FATAL_ERROR "${what}: \"${needle}\" found: ${context}")
    endif()
  endforeach()
endfunction()

# The first group of a regular expression in a program's output; <what> names it when missing.
function(e2e_capture text regex what out)
  string(REGEX MATCH "${regex}" m "${text}")
  if(NOT m)
    message(FATAL_ERROR "no ${what} in:\n${text}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The value of a statistics line ("Update Count  = 500").
function(e2e_stat text name out)
  e2e_capture("${text}" "${name} *= *([0-9.]+)" "\"${name}\" line" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The run's statistics show 100 +- 1 updates a simulated second; <what> names the run.
function(e2e_expect_game_speed text what)
  e2e_stat("${text}" "Seconds" seconds)
  e2e_stat("${text}" "Update Count" updates)
  math(EXPR low "${seconds} * 99")
  math(EXPR high "${seconds} * 101")
  if(updates LESS low OR updates GREATER high)
    message(FATAL_ERROR "${what}: ${updates} updates in ${seconds} s:\n${text}")
  endif()
endfunction()

# Reads (out set to the value, or "missing") or writes a DWORD of the game's registry key.
function(e2e_registry_get scratch name out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PAVO_REGISTRY_DIR=${scratch}/registry" ${REGISTRY_TOOL} get ${name}
    RESULT_VARIABLE rc OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    set(value "missing")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(e2e_registry_set scratch name value)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PAVO_REGISTRY_DIR=${scratch}/registry" ${REGISTRY_TOOL} set ${name} ${value}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write ${name} into the registry")
  endif()
endfunction()

# Starts a command in the background, owned by this test's process: guarded.sh ends it (SIGTERM, then
# SIGKILL) when the test's cmake ends, whether it passed, failed a check or was killed at ctest's
# time-out, so nothing a test started runs on after it. The command's pid, exit code and output go
# to <name>.pid, <name>.rc and <name>.out in the scratch folder. IN <folder>: run from that folder.
function(e2e_background scratch name)
  cmake_parse_arguments(B "" "IN" "COMMAND" ${ARGN})
  set(workdir "${scratch}")
  if(B_IN)
    set(workdir "${B_IN}")
  endif()
  set(words "")
  foreach(word IN LISTS B_COMMAND)
    string(APPEND words " '${word}'")
  endforeach()
  file(REMOVE "${scratch}/${name}.pid" "${scratch}/${name}.rc")
  # $PPID is the cmake running the test. The background part holds none of execute_process's
  # pipes, so the sh returns at once.
  execute_process(COMMAND /bin/sh -c
    "cd '${workdir}' && bash '${CMAKE_CURRENT_FUNCTION_LIST_DIR}/guarded.sh' $PPID '${scratch}/${name}.pid' '${scratch}/${name}.rc' '${scratch}/${name}.out' ${words} > /dev/null 2>&1 < /dev/null &")
endfunction()

# Starts PROGRAM in the background, on the real clock; its pid, exit code and output go to
# <name>.pid, <name>.rc and <name>.out in the scratch folder. ON_X: on the X server of DISPLAY
# instead of headless (X and SDL keep allocations for the process's life, so no leak check), with
# PAVO_HEADLESS unset whatever the caller's environment holds.
# IN <folder>: run from that folder (PROGRAM's name in it) instead of the scratch folder.
function(e2e_start scratch name)
  cmake_parse_arguments(R "ON_X" "IN" "ENV;ARGS" ${ARGN})
  set(program "${PROGRAM}")
  set(workdir "${scratch}")
  if(R_IN)
    get_filename_component(program_name "${PROGRAM}" NAME)
    set(program "${R_IN}/${program_name}")
    set(workdir "${R_IN}")
  endif()
  e2e_env("${scratch}" env)
  list(REMOVE_ITEM env "PAVO_CLOCK=manual")
  set(command env)
  if(R_ON_X)
    list(REMOVE_ITEM env "PAVO_HEADLESS=1")
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    list(APPEND command -u PAVO_HEADLESS)
  endif()
  e2e_background("${scratch}" ${name} IN "${workdir}" COMMAND ${command} ${env} ${R_ENV} "${program}" ${R_ARGS})
endfunction()

# Waits (at most two minutes, or MINUTES <n>; never a fixed sleep) until the file holds the text;
# with AFTER <marker>, the text must come after the first marker.
function(e2e_wait_for file needle what)
  cmake_parse_arguments(W "" "AFTER;MINUTES" "" ${ARGN})
  set(rounds 1200)
  if(W_MINUTES)
    math(EXPR rounds "${W_MINUTES} * 600")
  endif()
  foreach(i RANGE ${rounds})
    if(EXISTS "${file}")
      file(READ "${file}" text)
      set(at 0)
      if(DEFINED W_AFTER)
        string(FIND "${text}" "${W_AFTER}" at)
      endif()
      if(NOT at EQUAL -1)
        string(SUBSTRING "${text}" ${at} -1 text)
        string(FIND "${text}" "${needle}" found)
        if(NOT found EQUAL -1)
          return()
        endif()
      endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  message(FATAL_ERROR "timed out waiting for ${what}")
endfunction()

# Ends a program started by e2e_start with SIGTERM and gives its exit code.
function(e2e_stop scratch name rc_var)
  e2e_wait_for("${scratch}/${name}.pid" "\n" "the pid of ${name}")
  file(READ "${scratch}/${name}.pid" pid)
  string(STRIP "${pid}" pid)
  execute_process(COMMAND kill -TERM ${pid})
  e2e_wait_for("${scratch}/${name}.rc" "\n" "${name} to end")
  file(READ "${scratch}/${name}.rc" rc)
  string(STRIP "${rc}" rc)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()

# Ends the X server of the test's own (xvfb.sh names it in XVFB_PID) under the program e2e_start
# ran as <name>, which must then leave as at a lost display: exit 1, no sanitizer report, the loss
# in its process log. <what> says when, for the messages; <out_var> gets the program's output.
function(e2e_take_display_away scratch name what out_var)
  execute_process(COMMAND kill -TERM $ENV{XVFB_PID} RESULT_VARIABLE killed)
  if(NOT killed EQUAL 0)
    message(FATAL_ERROR "the X server (pid $ENV{XVFB_PID}) could not be ended")
  endif()
  e2e_wait_for("${scratch}/${name}.rc" "\n" "the game to end after its display went ${what}" MINUTES 10)
  file(READ "${scratch}/${name}.rc" rc)
  string(STRIP "${rc}" rc)
  file(READ "${scratch}/${name}.out" out)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the game exited with ${rc} after its display went ${what}, not 1:\n${out}")
  endif()
  e2e_expect_absent("${out}" "the game's output after its display went ${what}" "Sanitizer" "runtime error" "SEGV")
  file(READ "${scratch}/data/Lanternmoor/log.html" log)
  e2e_expect_contains("${log}" "The display went away" "the process log")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Frame hashes (PAVO_FRAME_HASHES files) of two runs must be the same.
function(e2e_expect_same_hashes expected actual what)
  file(READ "${expected}" a)
  file(READ "${actual}" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${what}: frames differ from the recording's\n--- recording\n${a}\n--- ${what}\n${b}")
  endif()
endfunction()

# Two probe runs (their scratch folders) drew frames, and the same ones.
function(e2e_expect_same_frames first second)
  file(READ "${first}/hashes.txt" hashes1)
  file(READ "${second}/hashes.txt" hashes2)
  if(hashes1 STREQUAL "" OR NOT hashes1 STREQUAL hashes2)
    message(FATAL_ERROR "two runs of the same input drew different frames:\n${hashes1}\n---\n${hashes2}")
  endif()
endfunction()

# How many frame hashes a file holds and how many of them differ.
function(e2e_count_hashes file count_var distinct_var)
  file(STRINGS "${file}" hashes)
  list(LENGTH hashes count)
  string(REGEX REPLACE "[0-9]+ ([0-9a-f]+)" "\\1" frames "${hashes}")
  list(REMOVE_DUPLICATES frames)
  list(LENGTH frames distinct)
  set(${count_var} "${count}" PARENT_SCOPE)
  set(${distinct_var} "${distinct}" PARENT_SCOPE)
endfunction()

# The image the demo probe's loading thread loads, in the scratch's per-user folder.
function(e2e_probe_image scratch)
  execute_process(COMMAND convert -size 24x24 gradient:orange-navy "${scratch}/data/probe-image.png" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ImageMagick could not make the probe's image")
  endif()
endfunction()

function(e2e_layerset layers folder)
  execute_process(COMMAND ${CONTENTGEN} layerset ${layers} ${folder} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the layer set ${layers} was not written into ${folder}")
  endif()
endfunction()

function(e2e_scene_run name close_at dir_var out_var)
  cmake_parse_arguments(R "" "SCENE;XML;INPUT" "LAYERS" ${ARGN})
  e2e_scratch(${name})
  set(layers ${R_LAYERS})
  while(layers)
    list(POP_FRONT layers file folder)
    e2e_layerset(${DATA_DIR}/${file} ${SCRATCH}/${folder})
  endwhile()
  file(COPY_FILE ${DATA_DIR}/${R_XML} ${SCRATCH}/data/scenes/${R_SCENE}.xml)
  file(MAKE_DIRECTORY "${SCRATCH}/res")
  file(WRITE "${SCRATCH}/res/game.ini" "[Game]\n")
  e2e_probe_run("${SCRATCH}" "${DATA_DIR}/${R_INPUT}" ${close_at} out ARGS -scene=${R_SCENE})
  set(${dir_var} "${SCRATCH}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

function(e2e_probe_run scratch input close_at out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_run("${scratch}" rc out ENV "PAVO_INPUT_SCRIPT=${input}" "PAVO_CLOSE_AT=${close_at}"
    "PAVO_FRAME_HASHES=${scratch}/hashes.txt" "PAVO_FRAME_DUMP=${scratch}/frame.png" ${R_ENV} ARGS ${R_ARGS})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scratch}: exit code ${rc}:\n${out}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The clock time a probe printed for an event ("probe: <what> at <ms>").
function(e2e_probe_time text what out)
  e2e_capture("${text}" "probe: ${what} at ([0-9]+)" "\"${what}\"" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The mean colour of a 4x4 square of a frame, as "r g b" (0-255).
function(e2e_mean_rgb png x y out)
  execute_process(COMMAND convert "${png}" -crop 4x4+${x}+${y} -resize 1x1! -depth 8 -format "%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${png}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The profile tool (PROFILE_TOOL) on the scratch folder's per-user data: e2e_profile(<scratch>
# <rc_var> <out_var> <command> ...) runs `profile_tool <command> ...`, giving its exit code and its
# output without the trailing line break; e2e_profile_get(<scratch> <section> <key> <out_var>)
# gives the current profile's value and fails when it is missing.
function(e2e_profile scratch rc_var out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${scratch}/data" PAVO_HEADLESS=1 ${PROFILE_TOOL} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# e2e_profile_batch(<scratch> <prefix> <command>...) runs several commands in one start of the tool
# ("profile_tool batch", each command run as a process of its own would run it: the store reads the
# files again), on the per-user data of <scratch>; a command is its arguments joined by "|", and
# "--folder|<scratch>/data/Lanternmoor|..." reads another scratch folder's. Sets <prefix>_rc_<n> and
# <prefix>_out_<n> (without the trailing line break) of the n-th command, from 0, as e2e_profile
# gives them: a sanitizer start costs more than the read, and a check may read a dozen values.
function(e2e_profile_batch scratch prefix)
  set(input "")
  set(count 0)
  foreach(command IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" command "${command}")
    string(REPLACE "\t" "\\t" command "${command}")
    string(REPLACE "|" "\t" command "${command}")
    string(APPEND input "${command}\n")
    math(EXPR count "${count} + 1")
  endforeach()
  set(file "${WORK_DIR}/profile_batch.txt")
  file(WRITE "${file}" "${input}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${scratch}/data" PAVO_HEADLESS=1 ${PROFILE_TOOL} batch
    INPUT_FILE "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE "${file}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scratch}: profile_tool batch exited with ${rc}:\n${input}\n${out}${err}")
  endif()
  # Each command's output (nothing, or lines that end in a line break), then "exit <code>".
  set(rest "\n${out}")
  set(n 0)
  while(n LESS count)
    string(FIND "${rest}" "\nexit " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${scratch}: profile_tool batch answered ${n} of the ${count} commands:\n${input}\n${out}")
    endif()
    set(text "")
    if(at GREATER 0)
      math(EXPR length "${at} - 1")
      string(SUBSTRING "${rest}" 1 ${length} text)
    endif()
    math(EXPR at "${at} + 6")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} code)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    string(REGEX REPLACE "[ \t\r\n]+$" "" text "${text}")
    set(${prefix}_rc_${n} "${code}" PARENT_SCOPE)
    set(${prefix}_out_${n} "${text}" PARENT_SCOPE)
    math(EXPR n "${n} + 1")
  endwhile()
endfunction()

function(e2e_profile_get scratch section key out_var)
  e2e_profile("${scratch}" rc out get ${section} ${key})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${scratch}: the current profile has no [${section}] \"${key}\" (${rc})")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The lines "key=value" of the section [<section>] among the lines in <lines_var> (an ini or profile
# file read with file(STRINGS)), in their order.
function(e2e_ini_section lines_var section out)
  set(result "")
  set(inside OFF)
  foreach(line IN LISTS ${lines_var})
    if(line MATCHES "^\\[")
      set(inside OFF)
      if(line STREQUAL "[${section}]")
        set(inside ON)
      endif()
    elseif(inside)
      list(APPEND result "${line}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Compiles a demo script with pavo_democ (DEMOC), its layer clicks resolved in the game folder.
function(e2e_demo_compile script game out_file)
  execute_process(COMMAND ${DEMOC} compile ${script} ${out_file} ${game} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the demo script ${script} does not compile:\n${err}")
  endif()
endfunction()

# e2e_expect_items(<saved scene state> <what> <item>:<state> ...) fails unless the saved state
# holds each item in that state.
function(e2e_expect_items state what)
  foreach(pair IN LISTS ARGN)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 item)
    list(GET pair 1 wanted)
    string(FIND "${state}" "<Item state=\"${wanted}\" name=\"${item}\"" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the saved state has no ${item} in state \"${wanted}\":\n${state}")
    endif()
  endforeach()
endfunction()

# A test that takes the display away needs an X server of its own: xvfb.sh names its pid.
function(e2e_require_own_x_server)
  if(NOT "$ENV{XVFB_PID}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no X server of the test's own (XVFB_PID is \"$ENV{XVFB_PID}\"): run under xvfb.sh")
  endif()
endfunction()
