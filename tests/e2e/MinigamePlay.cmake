# Helpers for runs of the real game at the workshop (the minigame scene), on top of E2E.cmake and
# Program.cmake.
#
# minigame_prepare_player(<scratch> [STATE <xml file>]) makes the profile "Tester" at the workshop,
# its saved workshop state taken from the file when given.
# minigame_run(<scratch> <game> <rc_var> <out_var> [ENV k=v ...] [ARGS ...]) is program_run with
# room for a long run of a sanitized build on a loaded machine.
# minigame_channel(<png> <x> <y> <channel r|g|b> <out_var>) reads one pixel's channel (0..255).
# minigame_expect_channel(<png> <x> <y> <channel> <LESS|GREATER> <limit> <what>).
# minigame_expect_sounds(<scratch> <game> <what> <tag> ...) checks that the trace's one-shot sound
# plays, among those of the given tags, come in exactly that order (a tag known by its WAV's data
# size under data/sound/minigames; the sizes of the tags named must differ).
# minigame_replay(<recorded scratch> <game> <input script> <state file or ""> <saved state>) plays
# the recorded scratch's one demo (.dmo) from a fresh profile prepared alike, and checks the run,
# its frame hashes against the scratch's "record.hashes" (unless WITHOUT_FRAME_HASHES) and the saved
# workshop against <saved state>.

function(minigame_prepare_player scratch)
  cmake_parse_arguments(P "" "STATE" "" ${ARGN})
  e2e_profile("${scratch}" rc out create Tester)
  e2e_profile("${scratch}" rc2 out2 set Main LastScene scene:workshop)
  set(rc3 0)
  if(P_STATE)
    file(READ "${P_STATE}" state)
    string(STRIP "${state}" state)
    e2e_profile("${scratch}" rc3 out3 set Scenes workshop "${state}")
  endif()
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT rc3 EQUAL 0)
    message(FATAL_ERROR "the profile could not be prepared (${rc}, ${rc2}, ${rc3}): ${out} ${out2} ${out3}")
  endif()
endfunction()

function(minigame_run scratch game rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${R_ENV} "${game}/lanternmoor" ${R_ARGS}
    WORKING_DIRECTORY "${game}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 1400)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(minigame_channel file x y channel out)
  execute_process(COMMAND convert "${file}" -format "%[fx:int(255*p{${x},${y}}.${channel})]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR value STREQUAL "")
    message(FATAL_ERROR "no pixel (${x}, ${y}) of ${file}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(minigame_expect_channel file x y channel op limit what)
  minigame_channel("${file}" ${x} ${y} ${channel} value)
  if(NOT value ${op} ${limit})
    message(FATAL_ERROR "${what}: channel ${channel} at (${x}, ${y}) of ${file} is ${value}, not ${op} ${limit}")
  endif()
endfunction()

# The size of a WAV file's "data" chunk.
function(minigame_wav_data_size file out)
  file(READ "${file}" hex HEX)
  string(FIND "${hex}" "64617461" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no data chunk")
  endif()
  math(EXPR at "${at} + 8")
  set(size 0)
  foreach(byte 3 2 1 0)
    math(EXPR pos "${at} + 2 * ${byte}")
    string(SUBSTRING "${hex}" ${pos} 2 digits)
    math(EXPR size "${size} * 256 + 0x${digits}")
  endforeach()
  set(${out} "${size}" PARENT_SCOPE)
endfunction()

function(minigame_expect_sounds scratch game what)
  set(tags ${ARGN})
  set(sizes "")
  foreach(tag IN LISTS tags)
    minigame_wav_data_size("${game}/data/sound/minigames/${tag}.wav" size)
    list(APPEND sizes "${size}")
  endforeach()
  file(STRINGS "${scratch}/trace.txt" plays REGEX "^dsound play bytes=[0-9]+ .* looping=0")
  set(order "")
  foreach(line IN LISTS plays)
    string(REGEX REPLACE "^dsound play bytes=([0-9]+) .*" "\\1" bytes "${line}")
    list(FIND sizes "${bytes}" at)
    if(NOT at EQUAL -1)
      list(GET tags ${at} tag)
      list(APPEND order "${tag}")
    endif()
  endforeach()
  if(NOT order STREQUAL "${tags}")
    message(FATAL_ERROR "${what}: the sounds came as\n  ${order}\nnot\n  ${tags}")
  endif()
endfunction()

# minigame_rgb(<png> <x> <y> <out_var>) gives a pixel as "r;g;b" (0..255, alpha ignored).
function(minigame_rgb file x y out)
  execute_process(COMMAND convert "${file}" -alpha off
    -format "%[fx:int(255*p{${x},${y}}.r)];%[fx:int(255*p{${x},${y}}.g)];%[fx:int(255*p{${x},${y}}.b)]" info:
    OUTPUT_VARIABLE value RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT value MATCHES "^[0-9]+;[0-9]+;[0-9]+$")
    message(FATAL_ERROR "no pixel (${x}, ${y}) of ${file}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Whether two "r;g;b" colours differ by at most <tolerance> in every channel.
function(minigame_rgb_near a b tolerance out)
  set(near TRUE)
  foreach(i RANGE 2)
    list(GET a ${i} ca)
    list(GET b ${i} cb)
    math(EXPR d "${ca} - ${cb}")
    if(d LESS -${tolerance} OR d GREATER ${tolerance})
      set(near FALSE)
    endif()
  endforeach()
  set(${out} ${near} PARENT_SCOPE)
endfunction()

function(minigame_replay recorded game input state_file saved)
  cmake_parse_arguments(R "WITHOUT_FRAME_HASHES" "" "" ${ARGN})
  file(GLOB demo "${recorded}/*.dmo")
  e2e_scratch(minigames_replay)
  if(state_file)
    minigame_prepare_player("${SCRATCH}" STATE "${state_file}")
  else()
    minigame_prepare_player("${SCRATCH}")
  endif()
  # Developer keys are not recorded: the playback gets them live at the same times (the F11 shots
  # mark the screen for a while).
  file(STRINGS "${input}" keys REGEX "^[0-9]+ key ")
  list(JOIN keys "\n" keys)
  file(WRITE "${SCRATCH}/keys.txt" "${keys}\n")
  minigame_run("${SCRATCH}" "${game}" rc out
    ENV "PAVO_FRAME_HASHES=${SCRATCH}/play.hashes" "PAVO_INPUT_SCRIPT=${SCRATCH}/keys.txt"
    ARGS -play "-demofile=${demo}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the playback exited with ${rc}:\n${out}")
  endif()
  program_expect_clean_run("${SCRATCH}" "the playback")
  if(NOT R_WITHOUT_FRAME_HASHES)
    e2e_expect_same_hashes("${recorded}/record.hashes" "${SCRATCH}/play.hashes" "the playback")
  endif()
  e2e_profile_get("${SCRATCH}" Scenes workshop replayed)
  if(NOT replayed STREQUAL saved)
    message(FATAL_ERROR "the playback saved\n${replayed}\nnot\n${saved}")
  endif()
endfunction()
