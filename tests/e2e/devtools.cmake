# The developer keys in the whole program: in developer mode three screenshots, the image dump and
# the Video Stats box, recorded as a demo; the demo then compiled from its dump and played, live
# keys taking a screenshot and showing the box during playback.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

function(expect_picture file width height)
  execute_process(COMMAND identify -format "%w %h" "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE size ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT size STREQUAL "${width} ${height}")
    message(FATAL_ERROR "${file}: ImageMagick reads \"${size}\" (${rc}), not ${width} x ${height}")
  endif()
endfunction()

e2e_scratch(devtools)
set(user "${SCRATCH}/data/Lanternmoor")
e2e_run("${SCRATCH}" rc out
  ENV PAVO_CLOSE_AT=2500 PAVO_INPUT_SCRIPT=${DATA_DIR}/devtools_keys.txt
  ARGS -record -demofile=${SCRATCH}/dev.dmo)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the developer run exited with ${rc}:\n${out}")
endif()
foreach(n 1 2 3)
  expect_picture("${user}/_screenshots/image${n}.png" 1024 768)
endforeach()
if(EXISTS "${user}/_screenshots/image4.png")
  message(FATAL_ERROR "a fourth screenshot was taken")
endif()
file(READ "${user}/_dump/imagelist.html" list)
e2e_expect_contains("${list}" "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" "imagelist.html")
e2e_expect_contains("${list}" "</TABLE></CENTER></BODY></HTML>\n" "imagelist.html")
expect_picture("${user}/_dump/thumb0000.jpg" 64 64)
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "PlaySound file=\"c:\\\\windows\\\\media\\\\Windows XP Menu Command.wav\" not played"
  "the developer-mode sound")
e2e_expect_contains("${trace}" "message box caption=\"Video Stats\" text=\"3D-Mode is Off (3D is" "trace")

# A shot cut off by a kill leaves its file behind: the next start removes it, a running copy's
# stays. The shell that printed its own id has ended.
execute_process(COMMAND sh -c "echo $$" OUTPUT_VARIABLE gone OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND sh -c "echo $PPID" OUTPUT_VARIABLE running OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE "${user}/_screenshots/screenshot.tmp${gone}" "cut off")
file(WRITE "${user}/_screenshots/screenshot.tmp${running}" "a running copy's")
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=500)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run after a killed shot exited with ${rc}:\n${out}")
endif()
if(EXISTS "${user}/_screenshots/screenshot.tmp${gone}")
  message(FATAL_ERROR "the start left the file of a shot cut off by a kill")
endif()
if(NOT EXISTS "${user}/_screenshots/screenshot.tmp${running}")
  message(FATAL_ERROR "the start removed the file of a running copy's shot")
endif()

# The recording, dumped and compiled again, plays with live keys.
e2e_scratch(devtools_play)
execute_process(COMMAND ${DEMOC} dump "${WORK_DIR}/devtools/dev.dmo" OUTPUT_FILE "${SCRATCH}/dev.txt" RESULT_VARIABLE rc)
execute_process(COMMAND ${DEMOC} compile "${SCRATCH}/dev.txt" "${SCRATCH}/compiled.dmo" RESULT_VARIABLE rc2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "the demo compiler failed (${rc}, ${rc2})")
endif()
e2e_run("${SCRATCH}" rc out
  ENV PAVO_INPUT_SCRIPT=${DATA_DIR}/devtools_live.txt
  ARGS -play -demofile=${SCRATCH}/compiled.dmo)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the playback exited with ${rc}:\n${out}")
endif()
expect_picture("${SCRATCH}/data/Lanternmoor/_screenshots/image1.png" 1024 768)
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "message box caption=\"Video Stats\"" "the playback's trace")
