# The renderer in a whole program: the demo probe's board (fills and a loaded image drawn 1:1) is
# presented once in software and once in 3-D, chosen by the stored "Is3D" with a driver recent
# enough for the device test to recommend it, and the two last frames agree outside the bar of
# per-update random colour.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

function(probe_run name out_frame)
  cmake_parse_arguments(P "" "" "ENV" ${ARGN})
  e2e_scratch(${name})
  e2e_probe_image("${SCRATCH}")
  foreach(setting IN LISTS P_ENV)
    if(setting MATCHES "^REGISTRY:(.*)=(.*)$")
      e2e_registry_set("${SCRATCH}" ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  list(FILTER P_ENV EXCLUDE REGEX "^REGISTRY:")
  file(WRITE "${SCRATCH}/display.drv" "driver")
  e2e_run("${SCRATCH}" rc out ENV PAVO_CLOSE_AT=2000 "PAVO_DISPLAY_DRIVER=${SCRATCH}/display.drv"
    "PAVO_FRAME_DUMP=${SCRATCH}/frame.png" "PAVO_INPUT_SCRIPT=${DATA_DIR}/probe3d_keys.txt" ${P_ENV})
  if(NOT rc EQUAL 0 OR NOT EXISTS "${SCRATCH}/frame.png")
    message(FATAL_ERROR "the ${name} run failed (${rc}) or dumped no frame:\n${out}")
  endif()
  file(READ "${SCRATCH}/trace.txt" trace)
  set(${out_frame} "${SCRATCH}/frame.png" PARENT_SCOPE)
  set(${name}_TRACE "${trace}" PARENT_SCOPE)
endfunction()

probe_run(software softwareFrame)
# The 3-D run's loading thread is held up for 3 s of real time: the box and the last frame must
# still show the loaded image, however late the thread ends against the manual clock.
probe_run(device deviceFrame ENV REGISTRY:Is3D=1 PAVO_PROBE_LOAD_DELAY_MS=3000)

# The 3-D run passed the device test and its Video Stats box says 3-D draws, with the loaded
# image's texture; the software run never tested the device.
e2e_expect_contains("${device_TRACE}" "Test3D \"FailureReason\" = REG_SZ \"\"" "the device test's record")
e2e_expect_contains("${device_TRACE}" "text=\"3D-Mode is On (3D is Recommended on this system)" "the 3-D run's box")
string(REGEX MATCH "Texture Memory: [1-9][0-9]* KB" textures "${device_TRACE}")
if(NOT textures)
  message(FATAL_ERROR "the 3-D run's box counts no texture memory:\n${device_TRACE}")
endif()
e2e_expect_contains("${software_TRACE}" "text=\"3D-Mode is Off (3D is Unsupported on this system)" "the software run's box")

# Same picture above the random bar (rows 230..239): background, wheel bar, key, registry and
# clipboard squares, and the loaded image at (260, 100). Within 3%: software fills of opaque
# colours store one level less, and the opaque image goes up as a 5-6-5 texture.
foreach(frame software device)
  execute_process(COMMAND convert "${${frame}Frame}" -crop 320x230+0+0 +repage "${WORK_DIR}/${frame}-top.png"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ImageMagick could not crop the ${frame} frame")
  endif()
endforeach()
execute_process(COMMAND compare -metric AE -fuzz 3% "${WORK_DIR}/software-top.png" "${WORK_DIR}/device-top.png" null:
  RESULT_VARIABLE rc ERROR_VARIABLE differing)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the 3-D frame differs from the software frame in ${differing} pixels (${softwareFrame}, ${deviceFrame})")
endif()
# And the picture is the probe's, not an empty frame: the image's top-left corner is orange.
execute_process(COMMAND convert "${deviceFrame}" -format "%[pixel:p{260,100}] %[pixel:p{10,10}]" info:
  OUTPUT_VARIABLE probe)
if(NOT probe MATCHES "^s?rgba?\\(25[0-5],1[5-7][0-9],[0-9],?[0-9]*\\)? s?rgba?\\(20,24,40")
  message(FATAL_ERROR "the 3-D frame does not show the probe's board and image: ${probe}")
endif()
