# Runs in 3-D: a driver file dated after 2001 makes the device test recommend 3-D, which the game's
# auto-detect takes; the frames are drawn through the renderer and the last one dumped. Without the
# module the device comes from, the device test fails and the game runs in software from the start.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(run3d)
file(WRITE "${SCRATCH}/display.drv" "driver")
set(driver "PAVO_DISPLAY_DRIVER=${SCRATCH}/display.drv")

e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=2000 ${driver} "PAVO_FRAME_DUMP=${SCRATCH}/first.png")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the 3-D run exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "Test3D \"FailureReason\" = REG_SZ \"\"" "the device test's record")
e2e_expect_contains("${trace}" "Test3D \"Warning\" = REG_SZ \"\"" "the device test's record")
if(NOT EXISTS "${SCRATCH}/first.png")
  message(FATAL_ERROR "no frame was dumped")
endif()

# The title is the first board: at 2 s its first logo stands at full strength, drawn the same by the
# renderer and by a software run of the same frame, within two steps of a 5-bit channel (16 of
# 255): the renderer draws the stretched logo from a 5-6-5 texture, the software run from the image.
e2e_scratch(run3d_software)
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=2000 "PAVO_FRAME_DUMP=${SCRATCH}/first.png")
if(NOT rc EQUAL 0 OR NOT EXISTS "${SCRATCH}/first.png")
  message(FATAL_ERROR "the software run failed (${rc}) or dumped no frame:\n${out}")
endif()
set(softwareFrame "${SCRATCH}/first.png")
set(deviceFrame "${WORK_DIR}/run3d/first.png")
execute_process(COMMAND convert "${deviceFrame}" -format "%[fx:mean]" info: OUTPUT_VARIABLE mean)
if(mean LESS 0.05)
  message(FATAL_ERROR "the 3-D frame is (nearly) black: mean ${mean} (${deviceFrame})")
endif()
execute_process(COMMAND compare -metric AE -fuzz 8% "${softwareFrame}" "${deviceFrame}" null:
  RESULT_VARIABLE rc ERROR_VARIABLE differing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the 3-D title frame differs from the software one in ${differing} pixels")
endif()

e2e_scratch(run3d_absent)
e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=1000 ${driver} PAVO_ABSENT_MODULES=d3dim700.dll)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run without the 3-D module exited with ${rc}:\n${out}")
endif()
file(READ "${SCRATCH}/trace.txt" trace)
e2e_expect_contains("${trace}" "Test3D \"FailureReason\" = REG_SZ \"DXError - QueryInterface IID_IDirect3D7"
  "the device test's failure")
