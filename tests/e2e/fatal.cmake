# Start-up failures: each shows its box (seen in the trace) and exits 1.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

# expect_fatal(<name> <text in the trace> [REGISTRY name=value ...] [ENV ...] [ARGS ...])
function(expect_fatal name text)
  cmake_parse_arguments(F "" "" "REGISTRY;ENV;ARGS" ${ARGN})
  e2e_scratch(${name})
  foreach(setting IN LISTS F_REGISTRY)
    string(REPLACE "=" ";" setting "${setting}")
    e2e_registry_set("${SCRATCH}" ${setting})
  endforeach()
  e2e_run("${SCRATCH}" rc out ENV ${F_ENV} ARGS ${F_ARGS})
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${name}: exit ${rc}, expected 1:\n${out}")
  endif()
  file(READ "${SCRATCH}/trace.txt" trace)
  e2e_expect_contains("${trace}" "${text}" "${name}")
endfunction()

expect_fatal(no_directx "caption=\"You need DirectX\" text=\"This application requires DirectX to run.  Could not load ddraw.dll.\""
  ENV PAVO_ABSENT_MODULES=ddraw.dll)
expect_fatal(no_dsound "Could not load dsound.dll." ENV PAVO_ABSENT_MODULES=dsound.dll)
expect_fatal(no_display "text=\"Failed to initialize DirectDraw: RESULT_DD_CREATE_FAIL"
  ENV PAVO_DDRAW_FAIL=DirectDrawCreate:DDERR_NODIRECTDRAWSUPPORT)
expect_fatal(bad_parameter "text=\"Invalid command line parameter: -Play\"" ARGS -Play)
expect_fatal(no_folder "The program folder cannot be opened: /nonexistent-lanternmoor-folder"
  ARGS -changedir=/nonexistent-lanternmoor-folder)
# Full screen (the player's choice) cannot change the mode, the window then finds a 24-bit
# desktop: the colour-depth box ends the chain of switches.
expect_fatal(colour_depth "text=\"Please set your desktop color depth to 16 bit.\""
  REGISTRY ScreenMode=1 ENV PAVO_DESKTOP=1280x1024x24@60 PAVO_DDRAW_FAIL=SetDisplayMode:DDERR_UNSUPPORTEDMODE
)
# The same desktop from a window: refused for its colour depth, the window gives way to full
# screen, which cannot change the mode either; the advice names what the player can change. (A run
# that went on instead is closed soon, so it fails without a long wait.)
expect_fatal(colour_depth_window "text=\"Please set your desktop color depth to 16 bit.\""
  REGISTRY ScreenMode=0 ENV PAVO_DESKTOP=1280x1024x24@60 PAVO_DDRAW_FAIL=SetDisplayMode:DDERR_UNSUPPORTEDMODE
  PAVO_CLOSE_AT=3000
)
