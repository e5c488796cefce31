# A second copy hands over to the running one: it exits 0 at once, the first gets the
# notification and comes to the front, and SIGTERM then closes the first through its exit path.
include(${CMAKE_CURRENT_LIST_DIR}/E2E.cmake)

e2e_scratch(second_instance)
# The first copy runs on the real clock (it must keep running while the second starts).
e2e_start("${SCRATCH}" first ENV "PAVO_TRACE=${SCRATCH}/first.txt")
# The window shows before the game loads its resources; the focus comes when the loop starts.
e2e_wait_for("${SCRATCH}/first.txt" "foreground window" "the first copy's main loop")
e2e_run("${SCRATCH}" rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second copy exited with ${rc}:\n${out}")
endif()
# The loop's next step brings the first copy to the front.
e2e_wait_for("${SCRATCH}/first.txt" "foreground window" "the first copy to come to the front"
  AFTER "broadcast received \"LanternmoorNotify\"")

e2e_stop("${SCRATCH}" first first_rc)
if(NOT first_rc STREQUAL "0")
  file(READ "${SCRATCH}/first.out" first_out)
  message(FATAL_ERROR "the first copy exited with ${first_rc} after SIGTERM:\n${first_out}")
endif()
file(READ "${SCRATCH}/first.txt" first)
e2e_expect_contains("${first}" "signal SIGTERM -> WM_CLOSE" "first trace")
e2e_expect_contains("${first}" "\"InProgress\" = REG_DWORD 0" "first trace")
