# Runs of the real game on a copy of its program folder (the game appends to files of its own
# folder, and the build's folder stays as built), with the per-user data, registry and trace of a
# scratch folder (E2E.cmake).
#
# program_copy(<var> [FROM <folder>] [NAME <name>]) copies the folder of PROGRAM (or FROM) to
# <WORK_DIR>/game (or NAME) and names the copy.
# program_run(<scratch> <game> <rc_var> <out_var> [ENV k=v ...] [ARGS ...]) runs the copy's program
# from its folder, headless on the manual clock.
# program_expect_clean_run(<scratch> <what>) fails when the run's log shows a demo that stopped.
# program_expect_player(<scratch> <what>) checks that the run left the player "Мария": current in
# "settings.ini", her file holding her name's hex.

function(program_copy var)
  cmake_parse_arguments(C "" "FROM;NAME" "" ${ARGN})
  get_filename_component(source "${PROGRAM}" DIRECTORY)
  if(C_FROM)
    set(source "${C_FROM}")
  endif()
  set(copy "${WORK_DIR}/game")
  if(C_NAME)
    set(copy "${WORK_DIR}/${C_NAME}")
  endif()
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  execute_process(COMMAND cp -a "${source}" "${copy}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the program folder ${source} could not be copied")
  endif()
  set(${var} "${copy}" PARENT_SCOPE)
endfunction()

function(program_run scratch game rc_var out_var)
  cmake_parse_arguments(R "" "" "ENV;ARGS" ${ARGN})
  e2e_env("${scratch}" env)
  # Headless even under an X server (which SDL would look at).
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${env} ${R_ENV} "${game}/lanternmoor" ${R_ARGS}
    WORKING_DIRECTORY "${game}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 1500)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(program_expect_clean_run scratch what)
  set(log "${scratch}/data/Lanternmoor/log.html")
  if(NOT EXISTS "${log}")
    message(FATAL_ERROR "${what}: no log at ${log}")
  endif()
  file(READ "${log}" text)
  string(REGEX MATCH "Demo playback stopped[^<\n]*" stopped "${text}")
  if(stopped)
    message(FATAL_ERROR "${what}: ${stopped}")
  endif()
endfunction()

function(program_expect_player scratch what)
  e2e_profile("${scratch}" rc name current)
  e2e_profile("${scratch}" rc2 file file)
  if(NOT rc EQUAL 0 OR NOT name STREQUAL "Мария" OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "${what}: the current player is \"${name}\" (${rc}, ${rc2}), not Мария")
  endif()
  file(STRINGS "${file}" lines)
  list(FIND lines "Name=041c043004400438044f" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: ${file} does not hold the name's hex:\n${lines}")
  endif()
  # "settings.ini" is UTF-16: Profile="Мария".
  file(READ "${scratch}/data/Lanternmoor/settings.ini" settings HEX)
  string(FIND "${settings}" "3d0022001c043004400438044f042200" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: settings.ini does not name Мария: ${settings}")
  endif()
endfunction()

# The demo script up to (not including) update <until>: the header and every command before it.
# Played in a window the cut demo leaves the game where the full one stood at that update.
function(program_demo_prefix script until out_script)
  file(STRINGS "${script}" lines ENCODING UTF-8)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) " AND CMAKE_MATCH_1 GREATER_EQUAL ${until})
      continue()
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${out_script}" "${text}")
endfunction()

# Waits until a frame-hash file holds the hash of update <update>: a whole road played in a window on
# a loaded machine takes many minutes, so the deadline is generous (half an hour).
function(program_wait_for_update hashes update)
  e2e_wait_for("${hashes}" "\n${update} " "update ${update} in ${hashes}" MINUTES 30)
endfunction()

# The hash lines of a PAVO_FRAME_HASHES file up to update <last>.
function(program_hashes_until file last out)
  file(STRINGS "${file}" lines)
  set(kept "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) " AND CMAKE_MATCH_1 LESS_EQUAL ${last})
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# On the X server of DISPLAY: plays the compiled demo <demo> (cut before update <until>) in a window
# of the copy <game> on the manual clock, holds the picture once update <until> - 10 is drawn,
# photographs the window into <shot>, and fails unless its client area equals the dumped frame and
# the window drew the frames of <headless_hashes> (a headless playback of the whole demo) so far.
function(program_window_shot game script until shot headless_hashes)
  get_filename_component(name "${shot}" NAME_WE)
  e2e_scratch(window_${name})
  program_demo_prefix("${script}" ${until} "${SCRATCH}/cut.demo")
  e2e_demo_compile("${SCRATCH}/cut.demo" "${game}" "${SCRATCH}/cut.dmo")
  e2e_start("${SCRATCH}" run ON_X IN "${game}"
    ENV PAVO_CLOCK=manual "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" "PAVO_FRAME_DUMP=${SCRATCH}/frame.png"
        "PAVO_FRAME_HOLD=${SCRATCH}/hold"
    ARGS -play "-demofile=${SCRATCH}/cut.dmo")
  # The cut demo has played (and its last step settled) once the frame of its end is hashed.
  math(EXPR last "${until} - 10")
  program_wait_for_update("${SCRATCH}/hashes.txt" ${last})
  file(TOUCH "${SCRATCH}/hold")
  e2e_wait_for("${SCRATCH}/trace.txt" "display: frame held" "the held frame of ${name}")

  # The game's window: its client area, wherever the window system put it.
  x11_game_window_place(x y)
  # The display writes the frame it holds beside the hold file: the window shows it once settled.
  x11_screen_shows("${SCRATCH}/screen.png" "${SCRATCH}/hold.png" ${x} ${y} 1024 768)
  x11_crop("${SCRATCH}/screen.png" "${shot}" ${x} ${y} 1024 768)
  e2e_stop("${SCRATCH}" run rc)
  if(NOT rc EQUAL 0)
    file(READ "${SCRATCH}/run.out" out)
    message(FATAL_ERROR "the ${name} window run exited with ${rc}:\n${out}")
  endif()
  x11_expect_same_image("${shot}" "${SCRATCH}/frame.png")

  program_hashes_until("${SCRATCH}/hashes.txt" ${last} window)
  program_hashes_until("${headless_hashes}" ${last} expected)
  if(window STREQUAL "" OR NOT window STREQUAL expected)
    message(FATAL_ERROR "the ${name} window drew other frames than the headless playback:\n${window}\n---\n${expected}")
  endif()
endfunction()

# The trace line that starts the sound of <tag> (res/sounds.ini of <game>): sounds are told apart by
# the length of their samples, which differs from file to file.
function(program_sound_start game tag out)
  file(STRINGS "${game}/res/sounds.ini" lines REGEX "^${tag} *=")
  if(NOT lines MATCHES "= *([^ ]+)")
    message(FATAL_ERROR "no sound \"${tag}\" in ${game}/res/sounds.ini")
  endif()
  set(wav "${game}/data/sound/${CMAKE_MATCH_1}.wav")
  execute_process(COMMAND ${PYTHON} -c
    "import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() * w.getnchannels() * w.getsampwidth())" "${wav}"
    OUTPUT_VARIABLE bytes OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read ${wav}")
  endif()
  set(${out} "dsound play bytes=${bytes} " PARENT_SCOPE)
endfunction()

# Fails unless the trace of <scratch> shows the sound of <tag> started.
function(program_expect_sound scratch game tag)
  program_sound_start("${game}" ${tag} start)
  file(READ "${scratch}/trace.txt" trace)
  string(FIND "${trace}" "${start}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${scratch}: the sound \"${tag}\" (\"${start}\") was never started")
  endif()
endfunction()

# Fails when the log of <scratch> holds any of the lines of something missing or broken.
function(program_expect_nothing_missing scratch what)
  file(READ "${scratch}/data/Lanternmoor/log.html" log)
  foreach(line "Lang string not found" "Can't load sound" "Can't load music" "Particles not loaded"
               "no layer" "has no image" "XML" "Can't load file" "Demo playback stopped")
    string(FIND "${log}" "${line}" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${log}" ${at} 300 context)
      message(FATAL_ERROR "${what}: the log says \"${line}\": ${context}")
    endif()
  endforeach()
endfunction()

# Compiles <script> against <game> into <dmo> and plays it headless in the scratch folder <name>;
# gives that folder, whose hashes.txt holds the frames drawn.
function(program_headless_play game script dmo name dir_var)
  e2e_scratch(${name})
  e2e_demo_compile("${script}" "${game}" "${dmo}")
  program_run("${SCRATCH}" "${game}" rc out ENV "PAVO_FRAME_HASHES=${SCRATCH}/hashes.txt" ARGS -play "-demofile=${dmo}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the headless playback of ${script} exited with ${rc}:\n${out}")
  endif()
  set(${dir_var} "${SCRATCH}" PARENT_SCOPE)
endfunction()

# Live F11 presses at the given update counts, written as an input script to <file>.
function(program_screenshot_keys file)
  set(keys "")
  foreach(update IN LISTS ARGN)
    math(EXPR ms "${update} * 10")
    math(EXPR up "${ms} + 10")
    string(APPEND keys "${ms} key down F11\n${up} key up F11\n")
  endforeach()
  file(WRITE "${file}" "${keys}")
endfunction()

# The F11 screenshots of the run in <scratch>, in order, kept as <screens>/<name>.png for a person to
# look at; fails when one is missing.
function(program_keep_screenshots scratch screens)
  file(REMOVE_RECURSE "${screens}")
  file(MAKE_DIRECTORY "${screens}")
  set(n 1)
  foreach(shot IN LISTS ARGN)
    set(file "${scratch}/data/Lanternmoor/_screenshots/image${n}.png")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "no F11 screenshot of the ${shot} (${file})")
    endif()
    file(COPY_FILE "${file}" "${screens}/${shot}.png")
    math(EXPR n "${n} + 1")
  endforeach()
endfunction()

# The game appends a text it misses to its table: fails unless res/lang.ini of the copy <game> is
# still the file <shipped> of the build's res/ folder (lang.ini, or lang_ru.ini copied over it).
function(program_expect_table game shipped)
  get_filename_component(built "${PROGRAM}" DIRECTORY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${game}/res/lang.ini" "${built}/res/${shipped}"
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "a run on ${game} appended texts to res/lang.ini")
  endif()
endfunction()
