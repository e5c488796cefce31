# The workshop's music box played by the real game to its win from a prepared profile: a golden
# demo (data/musicbox.demo) whose seed fixes the three melodies the box draws, their pins set and
# the lever pulled three times, played twice to the same frames. The run exits 0; the fifteen
# notes and the win sound come in order and no wrong note; the saved workshop holds the box's
# cabinet solved; the last frame shows the cabinet closed.
#
# When the draws move (content or a game drawing from the generator before the box), the first
# "wrong_note" fails the run. Rewriting the demo: play a demo of its first four lines followed by
# "450 close" (minigame_demo gives its last frame as <name>_FRAME), read the strip's five notes by
# their colours (the pegs over the columns, left to right: red, orange, yellow, green, cyan, blue,
# violet = 0..6), and find the next ten in the generator's sequence after the same five (seeded by
# the demo's seed, each note Next() mod 7); then write the pins' lines from the three melodies.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)
minigame_demo(musicbox "${game}" "${DATA_DIR}/musicbox.demo" TWICE)

# A moved draw shows first as a wrong note.
minigame_wav_data_size("${game}/data/sound/minigames/wrong_note.wav" wrong)
file(STRINGS "${musicbox_TRACE}" wrongs REGEX "^dsound play bytes=${wrong} ")
if(wrongs)
  message(FATAL_ERROR "the music box played a wrong note: the melodies drawn are not the demo's "
    "(see data/musicbox.demo on rewriting its pins)")
endif()
set(notes "")
foreach(melody 1 2 3)
  list(APPEND notes note_01 note_02 note_03 note_04 note_05)
endforeach()
minigame_expect_sounds("${musicbox_DIR}" "${game}" "the music box" ${notes} won_musicbox)
e2e_expect_items("${musicbox_WORKSHOP}" "the music box" open_musicbox:solved)
# The cabinet's closed look in the last frame, the box gone.
minigame_expect_channel("${musicbox_FRAME}" 512 530 g LESS 60 "the music box solved")
