# The program starts headless, says what it does not do yet, and exits 0.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lanternmoor exited with ${rc}: ${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "not playable yet")
  message(FATAL_ERROR "unexpected output: ${out}${err}")
endif()
