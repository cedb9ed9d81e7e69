# Code-signing material for the tests and the demo (Windows builds): a test CA that the tests'
# Wine prefix trusts, the test publisher's certificate under it, a second certificate under the
# same CA and an untrusted other publisher, made with openssl once per build tree by
# scripts/test-signing.sh (keys stay in the build tree). The test publisher's certificate SHA-256
# is the pinned publisher identity of the local deployment (Deploy/local.ini). Native builds
# make the same set: their tests sign and check published version files with it.
find_program(KORVANE_OPENSSL openssl REQUIRED)
if(WIN32)
  find_program(KORVANE_OSSLSIGNCODE osslsigncode REQUIRED)
endif()
set(KORVANE_TEST_SIGNING_DIR ${CMAKE_BINARY_DIR}/test-signing)
set(KORVANE_TEST_SIGNING_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/test-signing.sh)
execute_process(COMMAND bash ${KORVANE_TEST_SIGNING_SCRIPT} make ${KORVANE_TEST_SIGNING_DIR}
  RESULT_VARIABLE _signing_result)
if(NOT _signing_result EQUAL 0)
  message(FATAL_ERROR "Making the test signing certificates in ${KORVANE_TEST_SIGNING_DIR} failed")
endif()
file(READ ${KORVANE_TEST_SIGNING_DIR}/publisher.sha256 KORVANE_TEST_PUBLISHER_SHA256)
string(STRIP "${KORVANE_TEST_PUBLISHER_SHA256}" KORVANE_TEST_PUBLISHER_SHA256)

# korvane_sign_after_build(<target> <signer> [UNSIGNED_COPY <file>]): signs the target's file
# (Authenticode, SHA-256) with a test signer each time it is linked, after keeping an unsigned
# copy when asked.
function(korvane_sign_after_build target signer)
  cmake_parse_arguments(ARG "" "UNSIGNED_COPY" "" ${ARGN})
  set(_commands "")
  if(ARG_UNSIGNED_COPY)
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${ARG_UNSIGNED_COPY})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD ${_commands}
    COMMAND bash ${KORVANE_TEST_SIGNING_SCRIPT} sign ${KORVANE_TEST_SIGNING_DIR} ${signer}
            $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>
    BYPRODUCTS ${ARG_UNSIGNED_COPY}
    COMMENT "Signing ${target} as the test signer ${signer}" VERBATIM)
endfunction()
