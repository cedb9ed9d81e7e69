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
add_test(NAME font_files
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/make_font_files.py ${_publish}
          ${KORVANE_TEST_FONT_SOURCE} ${KORVANE_HTTP_ROOT} ${KORVANE_TEST_FONT_CRC32C})
set_tests_properties(font_files PROPERTIES FIXTURES_SETUP korvane_font_files LABELS integration)
korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/FontInstallTests.cpp FIXTURES korvane_font_files
  ENVIRONMENT KORVANE_TEST_ACCESS_LOG=${_serve_state}/access.log)
