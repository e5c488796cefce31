# The chain played by the real game from a prepared profile (tests/e2e/data/chain.demo): the coil
# picked up, carried along two hooks and let go over empty space wins at once; the run is replayed
# to the same frames.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MinigamePlay.cmake)

program_copy(game)

minigame_demo(chain "${game}" "${DATA_DIR}/chain.demo" TWICE)
minigame_expect_sounds("${chain_DIR}" "${game}" "the chain" take_item chain_hook chain_hook won_chain)
e2e_expect_items("${chain_WORKSHOP}" "the chain" open_chain:solved)
minigame_expect_channel("${chain_FRAME}" 692 550 r LESS 60 "the chain's cabinet solved")
