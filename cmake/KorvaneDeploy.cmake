# Reads Deploy/<KORVANE_DEPLOY>.ini (key = value lines, # comments) and compiles the values into
# a generated header, so host names are deployment settings rather than code. Each value is also
# left in the CMake variable KORVANE_DEPLOY_<key>.
# The local settings may name @KORVANE_TEST_HTTP_PORT@ (and the other test ports), so that
# several test runs on one machine can use their own servers.
# No port is assumed free: a build tree configured without them takes a block of ports that are
# free when it is first configured (cmake/free_ports.py), apart from the blocks of the checkout's
# other build trees (their tests run at the same time), and keeps it in its cache. The block's
# layout, base + offset: 0 resource server, 1 statistics, 2 admin, 5 and 6 the integration stub,
# 20 the reliability suite's server, 22 token login, 23 its untrusted twin (the derived ports are
# set beside the tests that use them). To take a new block: cmake -U 'KORVANE_TEST_*' <build tree>.
if(NOT DEFINED CACHE{KORVANE_TEST_HTTP_PORT} OR NOT DEFINED CACHE{KORVANE_TEST_HTTPS_PORT}
   OR NOT DEFINED CACHE{KORVANE_TEST_STATS_PORT})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/free_ports.py 24
    --avoid ${CMAKE_BINARY_DIR}/..
    OUTPUT_VARIABLE _free_base OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _free_result)
  if(NOT _free_result EQUAL 0)
    message(FATAL_ERROR "No free ports for the test servers on 127.0.0.1")
  endif()
  math(EXPR _free_https "${_free_base} + 22")
  math(EXPR _free_stats "${_free_base} + 1")
else()
  set(_free_base 0)
  set(_free_https 0)
  set(_free_stats 0)
endif()
set(KORVANE_TEST_HTTP_PORT ${_free_base} CACHE STRING "Port of the local resource server (nginx) for the demo and tests")
set(KORVANE_TEST_HTTPS_PORT ${_free_https} CACHE STRING "Port of the local token-login stub (HTTPS)")
set(KORVANE_TEST_STATS_PORT ${_free_stats} CACHE STRING "Port of the local statistics stub")
math(EXPR _default_admin_port "${KORVANE_TEST_HTTP_PORT} + 2")
set(KORVANE_TEST_ADMIN_PORT ${_default_admin_port} CACHE STRING "Port of the local admin server stub (version.js)")
# The font the test servers publish as "simhei.fnt" (any TrueType file; a Debian package's font,
# renamed) and its CRC-32C, the local deployment's expected font checksum.
set(KORVANE_TEST_FONT_SOURCE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
    "Font published as the test servers' simhei.fnt (fonts-wqy-microhei)")
set(KORVANE_TEST_FONT_CRC32C none)
if(EXISTS ${KORVANE_TEST_FONT_SOURCE})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/crc32c.py ${KORVANE_TEST_FONT_SOURCE}
    OUTPUT_VARIABLE KORVANE_TEST_FONT_CRC32C OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _crc_result)
  if(NOT _crc_result EQUAL 0)
    message(FATAL_ERROR "Could not checksum the test font ${KORVANE_TEST_FONT_SOURCE}")
  endif()
else()
  message(WARNING "No test font ${KORVANE_TEST_FONT_SOURCE} (fonts-wqy-microhei): the local launcher accepts no font")
endif()
set(_deploy_file ${CMAKE_SOURCE_DIR}/Deploy/${KORVANE_DEPLOY}.ini)
if(NOT EXISTS ${_deploy_file})
  message(FATAL_ERROR "No deployment settings file ${_deploy_file}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_deploy_file})
# A product build is never made with placeholder values (the shipped file keeps them until a
# release fills them in, so configuring the product deployment fails until then).
if(KORVANE_DEPLOY STREQUAL "product")
  include(${CMAKE_CURRENT_LIST_DIR}/DeployPlaceholders.cmake)
  korvane_deploy_placeholders(${_deploy_file} _placeholders)
  if(_placeholders)
    list(JOIN _placeholders "\n  " _text)
    message(FATAL_ERROR "Deploy/product.ini still holds placeholder values; fill them in before a product build:\n  ${_text}")
  endif()
endif()
file(STRINGS ${_deploy_file} _deploy_lines)
set(_deploy_body "")
foreach(_line IN LISTS _deploy_lines)
  if(_line MATCHES "^[ \t]*([A-Za-z][A-Za-z0-9_]*)[ \t]*=[ \t]*(.*[^ \t])[ \t]*$")
    set(_key ${CMAKE_MATCH_1})
    set(_value ${CMAKE_MATCH_2})
    string(CONFIGURE "${_value}" _value @ONLY)
    set(KORVANE_DEPLOY_${_key} "${_value}")   # for files configured by CMake (the skin's layouts)
    string(REPLACE "\\" "\\\\" _value "${_value}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    string(APPEND _deploy_body "inline constexpr const char k${_key}[] = \"${_value}\";\n")
  endif()
endforeach()
set(KORVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${KORVANE_GENERATED_DIR}/DeploySettings.h CONTENT
"// Generated from Deploy/${KORVANE_DEPLOY}.ini at configure time. Do not edit.
#pragma once
namespace Deploy {
${_deploy_body}}
")
