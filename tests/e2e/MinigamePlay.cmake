# Helpers for runs of the real game at the workshop (the minigame scene), on top of E2E.cmake and
# Program.cmake.
#
# minigame_prepare_player(<scratch> [STATE <xml file>]) makes the profile "Tester" at the workshop
# with every cabinet open (on the road each opens with the win before it), its saved workshop state
# taken from the file when given (its own items override the cabinets').
# minigame_run(<scratch> <game> <rc_var> <out_var> [ENV k=v ...] [ARGS ...]) is program_run with
# room for a long run of a sanitized build on a loaded machine.
# minigame_channel(<png> <x> <y> <channel r|g|b> <out_var>) reads one pixel's channel (0..255).
# minigame_expect_channel(<png> <x> <y> <channel> <LESS|GREATER> <limit> <what>).
# minigame_expect_cabinet(<png> <x> <y> SOLVED|UNSOLVED <what>): a workshop cabinet's look at that
# point, the solved panel's near black (every channel below 40) or the lit button.
# minigame_expect_sounds(<scratch> <game> <what> <tag> ...) checks that the trace's one-shot sound
# plays, among those of the given tags, come in exactly that order (a tag known by its WAV's data
# size under data/sound/minigames; the sizes of the tags named must differ).
# minigame_demo(<name> <game> <script> [STATE <xml file>] [FROM <scratch>] [TWICE] [ENV k=v ...])
# compiles the demo script (pavo_democ, its layer clicks resolved in <game>) into <WORK_DIR>/<name>.dmo
# and plays it headless on the manual clock, on <game>'s folder, in the fresh scratch folder <name>
# with the profile "Tester" prepared at the workshop (its saved workshop from STATE; or FROM: the
# per-user data and registry an earlier run left, to go on after a restart). It fails unless the
# run exits 0 and the demo played to its end. TWICE: a second playback in the scratch folder
# <name>_again, prepared alike, must draw the same frames. It sets, in the caller:
#   <name>_DIR       the scratch folder          <name>_TRACE   its trace ("PAVO_TRACE")
#   <name>_HASHES    its "PAVO_FRAME_HASHES"     <name>_FRAME   the last frame, PNG ("PAVO_FRAME_DUMP")
#   <name>_SHOTS     the folder of F11 shots the demo took (image1.png, ...)
#   <name>_WORKSHOP  the saved profile's [Scenes] "workshop" (empty when the run saved none)
# e.g. minigame_demo(safe "${game}" "${DATA_DIR}/safe.demo" TWICE), then
# minigame_expect_sounds("${safe_DIR}" "${game}" "the safe" safe_turn ... won_safe) and
# minigame_expect_channel("${safe_FRAME}" 152 310 g LESS 60 "the safe solved").
# A script without a header ("version" line) holds only the game's lines: the start of every
# workshop demo (tests/e2e/data/minigame_start.demo: the startup's registry and data answers, the
# title skipped, Play) goes before them, its "total" is the script's last update, and a "seed" line
# of the script replaces the start's. The workshop takes clicks from update 180; its layers are
# clicked as `<update> click data/scenes/workshop <layer>`; a last `<update> close` ends the run
# (the game saves and exits, so <name>_FRAME shows the workshop then).
# minigame_replay(<recorded scratch> <game> <input script> <state file or ""> <saved state>) plays
# the recorded scratch's one demo (.dmo) from a fresh profile prepared alike, and checks the run,
# its frame hashes against the scratch's "record.hashes" (unless WITHOUT_FRAME_HASHES) and the saved
# workshop against <saved state>.

function(minigame_prepare_player scratch)
  cmake_parse_arguments(P "" "STATE" "" ${ARGN})
  e2e_profile("${scratch}" rc out create Tester)
  e2e_profile("${scratch}" rc2 out2 set Main LastScene scene:workshop)
  # The saved items load in order: the cabinets first, so a state file's own items win.
  set(open "")
  foreach(type buro door_lock lock15 puzzle gorelka spy_glass musicbox chain mummy)
    string(APPEND open "<Item state=\"normal\" name=\"open_${type}\" />")
  endforeach()
  set(state "<Scene>${open}</Scene>")
  if(P_STATE)
    file(READ "${P_STATE}" state)
    string(STRIP "${state}" state)
    if(state MATCHES "^<Scene([^>]*)/>$")
      set(state "<Scene${CMAKE_MATCH_1}>${open}</Scene>")
    elseif(state MATCHES "^<Scene([^>]*)>")
      string(LENGTH "${CMAKE_MATCH_0}" head)
      string(SUBSTRING "${state}" ${head} -1 rest)
      set(state "<Scene${CMAKE_MATCH_1}>${open}${rest}")
    else()
      message(FATAL_ERROR "${P_STATE} is no saved scene state")
    endif()
  endif()
  e2e_profile("${scratch}" rc3 out3 set Scenes workshop "${state}")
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
  # The demo replays the developer keys it recorded; F11 is taken before recording, so the playback
  # gets only the F11 presses live, at the same times (the shots mark the screen for a while).
  file(STRINGS "${input}" keys REGEX "^[0-9]+ key (down|up) F11$")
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

# The whole demo script of <script> in <out>: a script without its own header ("version" line) gets
# the workshop start (data/minigame_start.demo) before its lines, and its last update as "total";
# a "seed <n>" line of its own replaces the start's seed (the generator the scene's games draw from
# when it loads).
function(minigame_demo_script script out)
  file(STRINGS "${script}" lines ENCODING UTF-8)
  set(last 0)
  set(seed "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^version ")
      file(COPY_FILE "${script}" "${out}")
      return()
    elseif(line MATCHES "^seed ")
      set(seed "${line}")
    elseif(line MATCHES "^([0-9]+) " AND CMAKE_MATCH_1 GREATER last)
      set(last "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/data/minigame_start.demo" start)
  file(READ "${script}" own)
  if(seed)
    string(REGEX REPLACE "\nseed [0-9]+\n" "\n${seed}\n" start "${start}")
    string(REGEX REPLACE "(^|\n)seed [0-9]+\n" "\\1" own "${own}")
  endif()
  file(WRITE "${out}" "${start}total ${last}\n${own}")
endfunction()

function(minigame_demo name game script)
  cmake_parse_arguments(D "TWICE" "STATE;FROM" "ENV" ${ARGN})
  set(dmo "${WORK_DIR}/${name}.dmo")
  minigame_demo_script("${script}" "${WORK_DIR}/${name}.demo")
  e2e_demo_compile("${WORK_DIR}/${name}.demo" "${game}" "${dmo}")
  set(runs "${name}")
  if(D_TWICE)
    list(APPEND runs "${name}_again")
  endif()
  foreach(run IN LISTS runs)
    e2e_scratch(${run})
    if(D_FROM)
      foreach(folder data registry)
        file(REMOVE_RECURSE "${SCRATCH}/${folder}")
        file(COPY "${D_FROM}/${folder}" DESTINATION "${SCRATCH}")
      endforeach()
      # The earlier run's log and shots stay behind: this run's are its own.
      file(REMOVE_RECURSE "${SCRATCH}/data/Lanternmoor/_screenshots" "${SCRATCH}/data/Lanternmoor/log.html")
    elseif(D_STATE)
      minigame_prepare_player("${SCRATCH}" STATE "${D_STATE}")
    else()
      minigame_prepare_player("${SCRATCH}")
    endif()
    minigame_run("${SCRATCH}" "${game}" rc out
      ENV "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_FRAME_DUMP=${SCRATCH}/frame.png" ${D_ENV}
      ARGS -play "-demofile=${dmo}")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${run}: the playback of ${script} exited with ${rc}:\n${out}")
    endif()
    program_expect_clean_run("${SCRATCH}" "${run}")
    if(NOT EXISTS "${SCRATCH}/hashes.txt" OR NOT EXISTS "${SCRATCH}/frame.png")
      message(FATAL_ERROR "${run}: no frame hashes or no last frame in ${SCRATCH}")
    endif()
  endforeach()
  set(dir "${WORK_DIR}/${name}")
  if(D_TWICE)
    e2e_expect_same_hashes("${dir}/hashes.txt" "${WORK_DIR}/${name}_again/hashes.txt" "${name}, played again")
  endif()
  e2e_profile("${dir}" rc workshop get Scenes workshop)
  if(NOT rc EQUAL 0)
    set(workshop "")
  endif()
  set(${name}_DIR "${dir}" PARENT_SCOPE)
  set(${name}_TRACE "${dir}/trace.txt" PARENT_SCOPE)
  set(${name}_HASHES "${dir}/hashes.txt" PARENT_SCOPE)
  set(${name}_FRAME "${dir}/frame.png" PARENT_SCOPE)
  set(${name}_SHOTS "${dir}/data/Lanternmoor/_screenshots" PARENT_SCOPE)
  set(${name}_WORKSHOP "${workshop}" PARENT_SCOPE)
endfunction()


function(minigame_expect_cabinet file x y look what)
  minigame_rgb("${file}" ${x} ${y} rgb)
  set(dark TRUE)
  foreach(channel IN LISTS rgb)
    if(channel GREATER_EQUAL 40)
      set(dark FALSE)
    endif()
  endforeach()
  if((look STREQUAL "SOLVED") AND NOT dark OR (look STREQUAL "UNSOLVED") AND dark)
    message(FATAL_ERROR "${what}: (${x}, ${y}) of ${file} is ${rgb}, not the ${look} cabinet's look")
  endif()
endfunction()
