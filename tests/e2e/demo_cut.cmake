# A headless playback always ends: the probe's recorded demo cut at each of its parts' ends and a
# byte either side (the header's fields, each command's header and payload, as `pavo_democ ends`
# reads them), and the same demo without its close, each played to an exit code of 0 (played to
# the end of what is there) or 1 (refused at start-up with its message), never running on and
# never stopped by a sanitizer. The cuts play side by side, each in a scratch world of its own.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(demo_cut)
set(demo "${SCRATCH}/run.dmo")
e2e_probe_image("${SCRATCH}")
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=1500 PAVO_INPUT_SCRIPT=${DATA_DIR}/demo_input.txt ARGS -record -demofile=${demo})
if(NOT rc EQUAL 0 OR NOT EXISTS "${demo}")
  message(FATAL_ERROR "the recording run failed (${rc}):\n${out}")
endif()

# What a playback printed must not be a sanitizer's report: those exit with 1 too.
function(expect_no_report text what)
  if(text MATCHES "(Sanitizer|runtime error:)")
    message(FATAL_ERROR "${what}: the playback was stopped by a sanitizer:\n${text}")
  endif()
endfunction()

# The same demo compiled again without its close: it ends where the stream does.
execute_process(COMMAND ${DEMOC} dump "${demo}" OUTPUT_VARIABLE script RESULT_VARIABLE rc)
string(REGEX REPLACE "\n[0-9]+ close\n" "\n" script "${script}")
file(WRITE "${SCRATCH}/noclose.txt" "${script}")
execute_process(COMMAND ${DEMOC} compile "${SCRATCH}/noclose.txt" "${SCRATCH}/noclose.dmo" RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the demo compiler failed (${rc}, ${rc2})")
endif()
e2e_run("${SCRATCH}" rc out ARGS -play -demofile=${SCRATCH}/noclose.dmo)
expect_no_report("${out}" "the demo without its close")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo without its close exited with ${rc}:\n${out}")
endif()

# The cut lengths: every part's end, a byte either side, the empty file and the whole one.
file(SIZE "${demo}" size)
execute_process(COMMAND ${DEMOC} ends "${demo}" OUTPUT_VARIABLE ends RESULT_VARIABLE rc)
string(REGEX MATCHALL "(^|\n)[0-9]+" ends "${ends}")
list(TRANSFORM ends STRIP)
list(GET ends -1 last)
# The parts cover the file: a reader that stopped early would leave the stream's end uncut.
if(NOT rc EQUAL 0 OR NOT last EQUAL size)
  message(FATAL_ERROR "pavo_democ ends (${rc}) reads to byte ${last} of ${size}")
endif()
set(cuts 0 ${size})
foreach(end IN LISTS ends)
  foreach(delta -1 0 1)
    math(EXPR cut "${end} + ${delta}")
    if(cut GREATER_EQUAL 0 AND cut LESS_EQUAL size)
      list(APPEND cuts ${cut})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES cuts)
list(SORT cuts COMPARE NATURAL)
list(JOIN cuts "\n" lines)
file(WRITE "${SCRATCH}/cuts.txt" "${lines}\n")

# One cut played in a world of its own (parallel runs must not share the single-instance guard's
# folder), with the recording's registry; a run that does not end is killed well before the
# test's time-out and named by its exit code (124 or 137). A playback that ends otherwise than
# with 0 or 1 stops xargs (exit 255), so a fault that hangs every cut costs one round, not all.
e2e_env("%DIR%" env)
list(TRANSFORM env REPLACE "%DIR%" "$d")
list(TRANSFORM env PREPEND "\"")
list(TRANSFORM env APPEND "\"")
list(JOIN env " " env)
set(play "d=cuts/$1
mkdir -p \"$d/data\" \"$d/runtime\" && cp -r registry \"$d/\" && cp data/probe-image.png \"$d/data/\" &&
head -c \"$1\" run.dmo > \"$d/cut.dmo\" || exit 1
d=\"$PWD/$d\"
env ${env} timeout -k 10 120 '${PROGRAM}' -play \"-demofile=$d/cut.dmo\" > \"$d/out.txt\" 2>&1
rc=$?
echo $rc > \"$d/rc\"
case $rc in 0|1) ;; *) exit 255 ;; esac")
file(REMOVE_RECURSE "${SCRATCH}/cuts")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
set(jobs 4)
if(cores LESS jobs)
  set(jobs 2)
endif()
execute_process(COMMAND xargs -P ${jobs} -n 1 sh -c "${play}" sh INPUT_FILE "${SCRATCH}/cuts.txt"
  WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE xargs_rc ERROR_VARIABLE xargs_err)

set(played 0)
set(refused 0)
set(unplayed "")
foreach(cut IN LISTS cuts)
  set(what "cut at ${cut} of ${size} bytes")
  set(dir "${SCRATCH}/cuts/${cut}")
  if(NOT EXISTS "${dir}/rc")
    list(APPEND unplayed ${cut}) # not started after a failed one, which is named below
    continue()
  endif()
  file(STRINGS "${dir}/rc" rc)
  file(READ "${dir}/out.txt" out)
  expect_no_report("${out}" "${what}")
  if(rc EQUAL 0)
    math(EXPR played "${played} + 1")
  elseif(rc EQUAL 1 AND out MATCHES "FATAL ERROR: [^\n]*[Dd]emo file")
    math(EXPR refused "${refused} + 1")
  else()
    message(FATAL_ERROR "${what}: the playback did not end cleanly (${rc}):\n${out}")
  endif()
endforeach()
if(unplayed)
  message(FATAL_ERROR "cuts at ${unplayed} of ${size} bytes were not played (xargs ${xargs_rc}): ${xargs_err}")
endif()
list(LENGTH cuts count)
message(STATUS "${size} bytes cut ${count} ways: ${played} cut demos played to their end, ${refused} refused")
