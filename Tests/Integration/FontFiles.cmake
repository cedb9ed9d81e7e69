# The test font published below the served folder (fixture korvane_font_files) by the host's
# korvane-publish, and the font thread's tests against nginx.
if(NOT KORVANE_TEST_FONT_CRC32C OR KORVANE_TEST_FONT_CRC32C STREQUAL "none")
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET korvane_host_tools)
    return()
  endif()
  set(_publish ${CMAKE_BINARY_DIR}/host-tools/Code/Tools/korvane-publish)
elseif(TARGET korvane-publish)
  set(_publish $<TARGET_FILE:korvane-publish>)
else()
  return()
endif()
# The sealed and the forged font: the host's korvane-publish signs as the test publisher, and the
# forging tool of this build runs (under Wine in the Windows builds).
if(CMAKE_CROSSCOMPILING)
  set(_forge ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh $<TARGET_FILE:korvane-forge-crc>)
else()
  set(_forge $<TARGET_FILE:korvane-forge-crc>)
endif()
add_test(NAME font_files
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_font_files.py ${_publish}
          ${KORVANE_TEST_FONT_SOURCE} ${KORVANE_HTTP_ROOT} ${KORVANE_TEST_FONT_CRC32C}
          ${KORVANE_TEST_SIGNING_DIR} ${_forge})
set_tests_properties(font_files PROPERTIES FIXTURES_SETUP korvane_font_files LABELS integration)
korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/FontInstallTests.cpp FIXTURES korvane_font_files
  ENVIRONMENT KORVANE_TEST_ACCESS_LOG=${_serve_state}/access.log)
