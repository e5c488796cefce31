# The sample game in Russian: a copy of the program folder with the Russian table installed as
# "res\lang.ini", run headless on the manual clock through the logos into the first-run profile
# screen. Every text those screens ask for is there: the log names no missing string and the game
# appended nothing to the table.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(sample_russian)
set(game "${SCRATCH}/game")
file(COPY "${GAME_DIR}/" DESTINATION "${game}")
file(COPY_FILE "${GAME_DIR}/res/lang_ru.ini" "${game}/res/lang.ini")
# The pictures with Russian words over the English ones.
file(COPY "${GAME_DIR}/lang_ru/" DESTINATION "${game}")
set(PROGRAM "${game}/lanternmoor")
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=12000)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lanternmoor exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/data/Lanternmoor/log.html" log)
e2e_expect_absent("${log}${out}" "the run's log" "Lang string not found" "???")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${game}/res/lang.ini" "${GAME_DIR}/res/lang_ru.ini"
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the game added texts to the Russian table")
endif()
