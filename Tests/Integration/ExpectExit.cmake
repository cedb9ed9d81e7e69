# Runs a program and fails unless it exits with EXPECTED_CODE and its output (both streams)
# matches EXPECTED_OUTPUT. A crash or any other exit code fails, which a plain WILL_FAIL test
# would let pass.
#   cmake -DEXPECTED_CODE=3 -DEXPECTED_OUTPUT=regex [-DEMULATOR=runner] -DPROGRAM=path
#         "-DARGUMENTS=a|b|c" -P ExpectExit.cmake
string(REPLACE "|" ";" ARGUMENTS "${ARGUMENTS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENTS}
  RESULT_VARIABLE _code OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message("${_out}${_err}")
if(NOT "${_code}" STREQUAL "${EXPECTED_CODE}")
  message(FATAL_ERROR "exit code ${_code}, expected ${EXPECTED_CODE}")
endif()
if(DEFINED EXPECTED_OUTPUT AND NOT "${_out}${_err}" MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "the output does not match \"${EXPECTED_OUTPUT}\"")
endif()
