# The content build is deterministic: every generator runs again into a scratch program folder
# (pictures, layer sets, scenes, the game ini, language tables, bitmap fonts, sounds, music, the
# sound table, particle files, with the authored files copied beside them), and every file there matches the build's program folder byte
# for byte; the replay holds every file the program folder holds, and packing it gives the very
# archives of the build's game-pak.
#
# -D inputs: CONTENTGEN FONTGEN PTCGEN PAKGEN SOX OGGENC LABEL_FONT WORDS_FONT MOVIE_FONT GAME_DIR PAK_DIR WORK_DIR
# SOURCE_DIR, FONTS (entries "name font size outline" joined by "|"), CLUSTERS (joined by "|"),
# WORDS_LANGUAGES (the languages besides English whose worded pictures go to "lang_<language>/",
# joined by "|").
set(replay "${WORK_DIR}/game")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${replay}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited with ${rc}:\n${out}${err}")
  endif()
endfunction()

# Authored files, as the build copies them (their README is for the authors).
file(COPY "${SOURCE_DIR}/content/" DESTINATION "${replay}" PATTERN "README.md" EXCLUDE)

# Pictures of the manifest.
run("pavo_contentgen" "${CONTENTGEN}" "${replay}" "${LABEL_FONT}")

# Layer sets whose pictures may carry words: English into the program folder's `relative`, and each
# further language's worded pictures under "lang_<language>/" (a set without words writes none).
set(gen "${SOURCE_DIR}/tools/contentgen")
string(REPLACE "|" ";" words_languages "${WORDS_LANGUAGES}")
function(worded_layer_set what description relative)
  run("layer set ${what}" "${CONTENTGEN}" layerset --words "${gen}/lang" en "${WORDS_FONT}" "${description}"
    "${replay}/${relative}" ${ARGN})
  foreach(language ${words_languages})
    run("layer set ${what} (${language})" "${CONTENTGEN}" layerset --words "${gen}/lang" ${language} "${WORDS_FONT}"
      --only-words "${description}" "${replay}/lang_${language}/${relative}" ${ARGN})
  endforeach()
endfunction()

# Scenes: each layer set with its parts, and the scene file composed from its own and its parts'.
file(GLOB scenes "${gen}/scenes/*.layers")
foreach(description ${scenes})
  get_filename_component(name "${description}" NAME_WE)
  file(GLOB layer_parts "${gen}/scenes/${name}/*.layers")
  file(GLOB xml_parts "${gen}/scenes/${name}/*.xml")
  list(SORT layer_parts)
  list(SORT xml_parts)
  worded_layer_set("scene ${name}" "${description}" "data/scenes/${name}" ${layer_parts})
  file(MAKE_DIRECTORY "${replay}/data/scenes")
  run("scene ${name}" "${CONTENTGEN}" scene "${replay}/data/scenes/${name}.xml" "${gen}/scenes/${name}.xml" ${xml_parts})
endforeach()
# Hidden-object pictures (with their authored pic.ini), shell layouts, logos.
file(GLOB sets "${gen}/hog/*.layers")
foreach(description ${sets})
  get_filename_component(name "${description}" NAME_WE)
  set(folder "${replay}/data/hog/${name}")
  run("layer set hog/${name}" "${CONTENTGEN}" layerset "${description}" "${folder}")
  file(COPY_FILE "${gen}/hog/${name}.pic.ini" "${folder}/pic.ini")
endforeach()
file(GLOB sets "${gen}/gui/*.layers")
foreach(description ${sets})
  get_filename_component(name "${description}" NAME_WE)
  worded_layer_set("gui/${name}" "${description}" "data/gui/${name}")
endforeach()
worded_layer_set(logo "${gen}/logo/logo.layers" logo/images)

# The movies with their pictures, and those whose pictures carry words in each further language.
file(GLOB movies "${gen}/movies/*.movie")
file(MAKE_DIRECTORY "${replay}/res/movies")
foreach(source ${movies})
  get_filename_component(name "${source}" NAME_WE)
  run("movie ${name}" "${CONTENTGEN}" movie --words "${gen}/lang" en "${MOVIE_FONT}" "${source}"
    "${replay}/res/movies/${name}.dat")
  file(STRINGS "${source}" worded REGEX "^picture [^ ]+ words")
  if(worded)
    foreach(language ${words_languages})
      file(MAKE_DIRECTORY "${replay}/lang_${language}/res/movies")
      run("movie ${name} (${language})" "${CONTENTGEN}" movie --words "${gen}/lang" ${language} "${MOVIE_FONT}"
        "${source}" "${replay}/lang_${language}/res/movies/${name}.dat")
    endforeach()
  endif()
endforeach()

# The game ini from its parts, the language tables from their sources.
file(GLOB game_ini_parts "${gen}/game_ini/*.ini")
list(SORT game_ini_parts)
file(MAKE_DIRECTORY "${replay}/res")
run("game ini" "${CONTENTGEN}" ini "${replay}/res/game.ini" ${game_ini_parts})
run("English texts" "${CONTENTGEN}" lang --language en "${gen}/lang" "${replay}/res/lang.ini")
run("Russian texts" "${CONTENTGEN}" lang --language ru "${gen}/lang" "${replay}/res/lang_ru.ini")

# Bitmap fonts.
string(REPLACE "|" ";" fonts "${FONTS}")
file(MAKE_DIRECTORY "${replay}/data/fonts")
foreach(entry ${fonts})
  separate_arguments(entry UNIX_COMMAND "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 font)
  list(GET entry 2 size)
  list(GET entry 3 outline)
  run("font ${name}" "${FONTGEN}" "${font}" ${size} 512 "${replay}/data/fonts" ${name} ${outline})
endforeach()

# Sounds, music and the sound table.
set(make_sounds "${SOURCE_DIR}/tools/sounds/MakeSounds.cmake")
run("sounds" "${CMAKE_COMMAND}" -DMODE=sounds "-DSOX=${SOX}" "-DLIST=${SOURCE_DIR}/tools/sounds/sounds.list"
  "-DGAME_DIR=${replay}" -P "${make_sounds}")
run("music" "${CMAKE_COMMAND}" -DMODE=music "-DSOX=${SOX}" "-DOGGENC=${OGGENC}"
  "-DLIST=${SOURCE_DIR}/tools/sounds/music.list" "-DGAME_DIR=${replay}" -P "${make_sounds}")
run("sound table" "${CMAKE_COMMAND}" -DMODE=ini "-DLIST=${SOURCE_DIR}/tools/sounds/sounds.list"
  "-DMUSIC_LIST=${SOURCE_DIR}/tools/sounds/music.list" "-DGAME_DIR=${replay}" -P "${make_sounds}")

# Particle files.
string(REPLACE "|" ";" clusters "${CLUSTERS}")
run("pavo_ptcgen" "${PTCGEN}" "${replay}" ${clusters})

# The replay and the program folder hold the same files (the program itself aside), byte for byte.
file(GLOB_RECURSE made RELATIVE "${replay}" "${replay}/*")
file(GLOB_RECURSE built RELATIVE "${GAME_DIR}" "${GAME_DIR}/*")
list(FILTER built EXCLUDE REGEX "^[^/]+$")
list(SORT made)
list(SORT built)
set(missing ${built})
list(REMOVE_ITEM missing ${made})
set(extra ${made})
list(REMOVE_ITEM extra ${built})
if(missing OR extra)
  message(FATAL_ERROR "the replay lacks files of the program folder (a generator the test does not run?):\n"
    "  ${missing}\nand makes files the program folder lacks:\n  ${extra}")
endif()
list(LENGTH made count)
if(count LESS 200)
  message(FATAL_ERROR "only ${count} files: ${made}")
endif()
foreach(file ${made})
  file(SHA256 "${replay}/${file}" again)
  file(SHA256 "${GAME_DIR}/${file}" before)
  if(NOT again STREQUAL before)
    message(FATAL_ERROR "${file} differs between two content builds")
  endif()
endforeach()

# Packed again, the replay gives the build's archives.
run("pavo_pakgen" "${PAKGEN}" "${replay}" "${WORK_DIR}/pak")
foreach(archive game.dat main.pak)
  file(SHA256 "${WORK_DIR}/pak/${archive}" again)
  file(SHA256 "${PAK_DIR}/${archive}" before)
  if(NOT again STREQUAL before)
    message(FATAL_ERROR "${archive} differs between two content builds")
  endif()
endforeach()
