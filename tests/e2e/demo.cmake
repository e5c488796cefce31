# Demo recording and playback of a whole program (demo_probe, on the application object):
# scripted input recorded headless on the manual clock, the demo dumped to its expected script,
# two playbacks in a row and one with the registry changed meanwhile drawing the same frames, and
# broken demos refused at start-up or ended cleanly.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

function(demo_dump file out)
  execute_process(COMMAND ${DEMOC} dump ${file} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot dump ${file}: ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()


e2e_scratch(demo)
set(demo "${SCRATCH}/run.dmo")
e2e_probe_image("${SCRATCH}")
e2e_registry_set("${SCRATCH}" ProbeValue 1234)

# Recording: real (scripted) input through SDL's queue, closed after 1.5 simulated seconds.
e2e_run("${SCRATCH}" rc out
  ENV PAVO_CLOSE_AT=1500 PAVO_INPUT_SCRIPT=${DATA_DIR}/demo_input.txt PAVO_FRAME_HASHES=${SCRATCH}/record.hashes
  ARGS -record -demofile=${demo})
if(NOT rc EQUAL 0 OR NOT EXISTS "${demo}")
  message(FATAL_ERROR "the recording run failed (${rc}):\n${out}")
endif()
e2e_count_hashes("${SCRATCH}/record.hashes" count distinct)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} frame hashes were written")
endif()
# The input changes what is drawn: equal hashes below mean equal frames, not a frozen screen.
if(distinct LESS 5)
  message(FATAL_ERROR "only ${distinct} different frames among ${count}")
endif()
message(STATUS "recording: ${count} frame hashes, ${distinct} different")

# The demo states the run's input readably. When the loading thread finished is up to the thread:
# its hand-over is there once, wherever it falls.
demo_dump("${demo}" dumped)
string(REGEX MATCHALL "\n[0-9]+ loading-done" handOvers "${dumped}")
list(LENGTH handOvers handOverCount)
if(NOT handOverCount EQUAL 1)
  message(FATAL_ERROR "${handOverCount} loading hand-overs in the demo:\n${dumped}")
endif()
string(REGEX REPLACE "\n[0-9]+ loading-done" "" dumped "${dumped}")
file(READ "${DATA_DIR}/demo_expected.txt" expected)
if(NOT dumped STREQUAL expected)
  file(WRITE "${SCRATCH}/dumped.txt" "${dumped}")
  message(FATAL_ERROR "the recorded demo (${SCRATCH}/dumped.txt) is not the expected script:\n${dumped}")
endif()

# The dump compiles back to the same file.
demo_dump("${demo}" again)
file(WRITE "${SCRATCH}/again.txt" "${again}")
execute_process(COMMAND ${DEMOC} compile "${SCRATCH}/again.txt" "${SCRATCH}/again.dmo" RESULT_VARIABLE rc)
file(SHA256 "${demo}" original)
file(SHA256 "${SCRATCH}/again.dmo" recompiled)
if(NOT rc EQUAL 0 OR NOT original STREQUAL recompiled)
  message(FATAL_ERROR "the dumped script does not compile back to the recorded file")
endif()

# Two playbacks in a row, then one in a fresh process after the registry and the input changed.
foreach(pass 1 2 3)
  if(pass EQUAL 3)
    e2e_registry_set("${SCRATCH}" ProbeValue 77)
  endif()
  e2e_run("${SCRATCH}" rc out ENV PAVO_FRAME_HASHES=${SCRATCH}/play${pass}.hashes ARGS -play -demofile=${demo})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "playback ${pass} failed (${rc}):\n${out}")
  endif()
  e2e_expect_same_hashes("${SCRATCH}/record.hashes" "${SCRATCH}/play${pass}.hashes" "playback ${pass}")
endforeach()
e2e_registry_get("${SCRATCH}" ProbeValue value)
if(NOT value EQUAL 77)
  message(FATAL_ERROR "a playback wrote the registry: ProbeValue is ${value}")
endif()

# Once more from a fresh data folder: no registry, no settings, only the probe's own image.
set(recorded "${SCRATCH}")
e2e_scratch(demo_fresh)
file(COPY "${recorded}/data/probe-image.png" DESTINATION "${SCRATCH}/data")
e2e_run("${SCRATCH}" rc out ENV PAVO_FRAME_HASHES=${SCRATCH}/fresh.hashes ARGS -play -demofile=${demo})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the playback from a fresh data folder failed (${rc}):\n${out}")
endif()
e2e_expect_same_hashes("${recorded}/record.hashes" "${SCRATCH}/fresh.hashes" "playback from a fresh data folder")
set(SCRATCH "${recorded}")

# Demos the program refuses at start-up: the reader's text and exit code 1.
file(WRITE "${SCRATCH}/other.txt" "product 0.9\ntotal 10\n0 display 1 60\n")
execute_process(COMMAND ${DEMOC} compile "${SCRATCH}/other.txt" "${SCRATCH}/other.dmo")
execute_process(COMMAND head -c 30 "${demo}" OUTPUT_FILE "${SCRATCH}/truncated.dmo")
foreach(case "other.dmo|This demo file appears to be for '0.9'" "truncated.dmo|Invalid demo file."
             "missing.dmo|Demo file not found: ")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 text)
  e2e_run("${SCRATCH}" rc out ARGS -play -demofile=${SCRATCH}/${name})
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${name}: exit code ${rc}, not 1:\n${out}")
  endif()
  e2e_expect_contains("${out}" "${text}" "${name}")
endforeach()

# A stream cut in the middle of a command: one log line naming it, and a clean end.
file(SIZE "${demo}" size)
math(EXPR cut "${size} / 2")
execute_process(COMMAND head -c ${cut} "${demo}" OUTPUT_FILE "${SCRATCH}/cut.dmo")
file(REMOVE "${SCRATCH}/data/probe-log.html")
e2e_run("${SCRATCH}" rc out ARGS -play -demofile=${SCRATCH}/cut.dmo)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the cut demo did not end cleanly (${rc}):\n${out}")
endif()
file(READ "${SCRATCH}/data/probe-log.html" log)
string(REGEX MATCHALL "Demo playback stopped: [^<]*" stops "${log}")
list(LENGTH stops stopCount)
if(NOT stopCount EQUAL 1)
  message(FATAL_ERROR "expected one line about the cut stream in the log, found ${stopCount}:\n${log}")
endif()
