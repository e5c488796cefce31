# The sample content's sounds and music (included by tools/CMakeLists.txt): one sox step per sound
# file and one sox + oggenc step per song, each depending on its description, and res/sounds.ini
# written from both descriptions. MakeSounds.cmake does the work, so the determinism test runs the
# very same steps into another folder.
find_program(PAVO_SOX sox REQUIRED)
find_program(PAVO_OGGENC oggenc REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/SoundLists.cmake)
set(PAVO_SOUND_LIST ${CMAKE_CURRENT_LIST_DIR}/sounds.list)
set(PAVO_MUSIC_LIST ${CMAKE_CURRENT_LIST_DIR}/music.list)
set(make_sounds ${CMAKE_CURRENT_LIST_DIR}/MakeSounds.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAVO_SOUND_LIST} ${PAVO_MUSIC_LIST})

set(sound_outputs)
pavo_read_sound_list(${PAVO_SOUND_LIST} sound_tags sound_files sound_effects)
foreach(file IN LISTS sound_files)
  set(out ${PAVO_GAME_DIR}/data/sound/${file}.wav)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DMODE=sounds -DONLY=${file} -DSOX=${PAVO_SOX} -DLIST=${PAVO_SOUND_LIST}
      -DGAME_DIR=${PAVO_GAME_DIR} -P ${make_sounds}
    DEPENDS ${PAVO_SOUND_LIST} ${make_sounds}
    VERBATIM)
  list(APPEND sound_outputs ${out})
endforeach()

pavo_read_music_list(${PAVO_MUSIC_LIST} songs song_serials song_effects playlists playlist_values)
foreach(song IN LISTS songs)
  set(out ${PAVO_GAME_DIR}/data/music/${song})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DMODE=music -DONLY=${song} -DSOX=${PAVO_SOX} -DOGGENC=${PAVO_OGGENC}
      -DLIST=${PAVO_MUSIC_LIST} -DGAME_DIR=${PAVO_GAME_DIR} -P ${make_sounds}
    DEPENDS ${PAVO_MUSIC_LIST} ${make_sounds}
    VERBATIM)
  list(APPEND sound_outputs ${out})
endforeach()

add_custom_command(OUTPUT ${PAVO_GAME_DIR}/res/sounds.ini
  COMMAND ${CMAKE_COMMAND} -DMODE=ini -DLIST=${PAVO_SOUND_LIST} -DMUSIC_LIST=${PAVO_MUSIC_LIST}
    -DGAME_DIR=${PAVO_GAME_DIR} -P ${make_sounds}
  DEPENDS ${PAVO_SOUND_LIST} ${PAVO_MUSIC_LIST} ${make_sounds} ${CMAKE_CURRENT_LIST_DIR}/SoundLists.cmake
  VERBATIM)
list(APPEND sound_outputs ${PAVO_GAME_DIR}/res/sounds.ini)
