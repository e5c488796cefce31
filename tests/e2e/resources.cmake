# The start-up's resource steps on a copy of the program folder: the generated content passes them;
# a missing picture, sound or manifest shows the "FATAL ERROR" box with the resource manager's
# text (stderr and trace) and ends with exit code 1.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

get_filename_component(program_folder "${PROGRAM}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)

# A scratch world whose program is a copy of the program folder (the executable hard-linked:
# the program makes its own folder the current one, so it must stand in the copy).
function(scratch_with_copy name)
  e2e_scratch(${name})
  file(GLOB entries "${program_folder}/*")
  list(REMOVE_ITEM entries "${PROGRAM}")
  file(COPY ${entries} DESTINATION "${SCRATCH}/game")
  file(CREATE_LINK "${PROGRAM}" "${SCRATCH}/game/${program_name}" COPY_ON_ERROR)
  set(SCRATCH "${SCRATCH}" PARENT_SCOPE)
endfunction()

function(run_copy scratch rc_var out_var)
  set(PROGRAM "${scratch}/game/${program_name}")
  e2e_run("${scratch}" rc out ${ARGN})
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

scratch_with_copy(complete)
run_copy("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=1000)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the complete program folder exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
string(FIND "${trace}" "FATAL ERROR" fatal)
if(NOT fatal EQUAL -1)
  message(FATAL_ERROR "a fatal box with the complete content:\n${trace}")
endif()
e2e_stat("${out}" "Update Count" updates)
if(updates LESS 90)
  message(FATAL_ERROR "${updates} updates in a second with every resource:\n${out}")
endif()

function(expect_resource_failure name remove text)
  scratch_with_copy(${name})
  file(REMOVE "${SCRATCH}/game/${remove}")
  if(EXISTS "${SCRATCH}/game/${remove}")
    message(FATAL_ERROR "${remove} could not be removed from the copy")
  endif()
  run_copy("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=1000)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${name}: exit ${rc}, expected 1:\n${out}")
  endif()
  e2e_expect_contains("${out}" "${text}" "${name}: stderr")
  # The trace writes a backslash doubled.
  string(REPLACE "\\" "\\\\" traced "${text}")
  file(READ "${SCRATCH}/trace.txt" trace)
  e2e_expect_contains("${trace}" "caption=\"FATAL ERROR\" text=\"${traced}\"" "${name}: trace")
  # Start-up ended there: the main loop never ran.
  string(FIND "${out}" "Update Count" looped)
  if(NOT looped EQUAL -1)
    message(FATAL_ERROR "${name}: the main loop ran:\n${out}")
  endif()
endfunction()

# A picture of "Common", before the ids are bound.
expect_resource_failure(common_image data/images/cursors/hand.png
  "Failed to load image: data\\images\\cursors/hand.png")
# A sound of "Game", after them.
expect_resource_failure(game_sound data/sound/interface/pickup.wav
  "Failed to load sound: data\\sound\\interface/pickup")
expect_resource_failure(no_manifest data/properties/resources.xml
  "Resource file not found: data\\properties\\resources.xml")
