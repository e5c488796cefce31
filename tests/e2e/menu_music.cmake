# The "Menu" playlist after the title: on a copy of the program folder, the captured output
# (PAVO_AUDIO_CAPTURE) holds the menu song, fading in over five seconds to its full level and
# holding it, as the music table's fades say. menu_music.py measures the envelope.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(game_dir "${PROGRAM}" DIRECTORY)
e2e_scratch(menu_music)
file(GLOB entries "${game_dir}/*")
list(REMOVE_ITEM entries "${PROGRAM}")
file(COPY ${entries} DESTINATION "${SCRATCH}/game")
file(CREATE_LINK "${PROGRAM}" "${SCRATCH}/game/${program_name}" COPY_ON_ERROR)

# The song the "Menu" playlist names, decoded by the reference decoder.
file(STRINGS "${SCRATCH}/game/res/sounds.ini" music_list REGEX "^MusicList *=")
file(STRINGS "${SCRATCH}/game/res/sounds.ini" menu_list REGEX "^Menu *=")
string(REGEX REPLACE "^[^=]*= *" "" music_list "${music_list}")
string(REGEX REPLACE "^[^=]*= *" "" menu_list "${menu_list}")
string(REPLACE "," ";" music_list "${music_list}")
string(REPLACE "," ";" menu_list "${menu_list}")
list(GET menu_list 0 song_id)
list(GET music_list ${song_id} song)
string(STRIP "${song}" song)
execute_process(COMMAND oggdec -Q -o "${SCRATCH}/song.wav" "${SCRATCH}/game/data/music/${song}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "oggdec could not decode ${song}")
endif()

# The title is skipped at 1 s; its playlist starts with the main menu that follows.
file(WRITE "${SCRATCH}/input.txt" "1000 key down space\n1050 key up space\n")
set(PROGRAM "${SCRATCH}/game/${program_name}")
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=10000 PAVO_INPUT_SCRIPT=${SCRATCH}/input.txt
  PAVO_AUDIO_CAPTURE=${SCRATCH}/capture.wav)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}:\n${out}")
endif()
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/menu_music.py "${SCRATCH}/capture.wav" "${SCRATCH}/song.wav"
  RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the menu song's fade-in: ${err}\n${report}")
endif()
message(STATUS "${report}")
