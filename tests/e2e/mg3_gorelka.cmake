# The gorelka played by the real game from a prepared profile (tests/e2e/data/gorelka.demo): the
# lamp dropped first flies home, then the flask and the lamp in order win; the run is replayed to
# the same frames. Then a game saved after the flask (gorelka_saved.demo) shows the burner with the
# flask and no loose flask, and after a restart (gorelka_continued.demo) the lamp alone wins it.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

minigame_demo(gorelka "${game}" "${DATA_DIR}/gorelka.demo" TWICE)
minigame_expect_sounds("${gorelka_DIR}" "${game}" "the gorelka"
  take_item wrong_item take_item right_item take_item right_item won_gorelka)
e2e_expect_items("${gorelka_WORKSHOP}" "the gorelka" open_gorelka:solved)
# The cabinet shows its dark "solved" panel under its name plate.
minigame_expect_channel("${gorelka_FRAME}" 152 550 r LESS 80 "the gorelka's cabinet solved")

minigame_demo(gorelka_saved "${game}" "${DATA_DIR}/gorelka_saved.demo")
string(FIND "${gorelka_saved_WORKSHOP}" "cur_ind=\"1\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the gorelka saved mid-game holds no second stage:\n${gorelka_saved_WORKSHOP}")
endif()
# The burner's flask (its green liquid) stands on the tripod; the loose flask has gone.
minigame_expect_channel("${gorelka_saved_FRAME}" 632 290 g GREATER 130 "the flask on the burner")
minigame_expect_channel("${gorelka_saved_FRAME}" 302 290 g LESS 110 "the loose flask placed")

minigame_demo(gorelka_continued "${game}" "${DATA_DIR}/gorelka_continued.demo" FROM "${gorelka_saved_DIR}")
minigame_expect_sounds("${gorelka_continued_DIR}" "${game}" "the gorelka continued" take_item right_item won_gorelka)
e2e_expect_items("${gorelka_continued_WORKSHOP}" "the gorelka continued" open_gorelka:solved)
