# "-split" in a program folder of its own: the duplicate images of "data" go, their names are
# redirected in "data/common.ini", the report box is shown and the program ends without its loop.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(split)
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
set(copy "${SCRATCH}/game")
get_filename_component(program_name "${PROGRAM}" NAME)
# The program (hard-linked: it makes its own folder the current one) beside a "data" of our own,
# so the images examined are exactly these.
file(MAKE_DIRECTORY "${copy}")
file(CREATE_LINK "${PROGRAM}" "${copy}/${program_name}" COPY_ON_ERROR)

file(MAKE_DIRECTORY "${copy}/data/dup")
foreach(spec "a.png;1" "b.png;9" "c.png;9")
  list(GET spec 0 name)
  list(GET spec 1 level)
  set(picture "plasma:fractal")
  if(name STREQUAL "c.png")
    set(picture "gradient:red-blue")
  endif()
  execute_process(COMMAND convert -seed 7 -size 16x12 ${picture} -define png:compression-level=${level}
    "${copy}/data/dup/${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ImageMagick could not write ${name}")
  endif()
endforeach()

e2e_env("${SCRATCH}" env)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} "${copy}/${program_name}" -split
  WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lanternmoor -split exited with ${rc}:\n${out}${err}")
endif()
if(EXISTS "${copy}/data/dup/b.png" OR NOT EXISTS "${copy}/data/dup/a.png" OR NOT EXISTS "${copy}/data/dup/c.png")
  message(FATAL_ERROR "wrong files removed")
endif()
file(WRITE "${SCRATCH}/expected.ini" "[common]\r\nDATA\\DUP\\B.PNG=DATA\\DUP\\A.PNG\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${copy}/data/common.ini" "${SCRATCH}/expected.ini"
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ "${copy}/data/common.ini" redirects)
  message(FATAL_ERROR "data/common.ini holds:\n${redirects}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "message box caption=\"app\" text=\"Можно сэкономить 0.0mb (1 файлов)\"" "trace")
string(FIND "${out}${err}" "Update Count" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the main loop ran after -split:\n${out}${err}")
endif()
