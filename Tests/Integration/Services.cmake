# The online services' integration tests: the stand-ins of service_stubs.py (token login over
# HTTPS with the tests' own certificate authority, the admin server's version.js, the statistics
# endpoint), started and stopped by the CTest fixture "korvane_services". The Windows build
# first adds the tests' authority to the Wine prefix's trusted roots, as a player's system trusts
# the publisher's.
math(EXPR _default_rogue_port "${KORVANE_TEST_HTTPS_PORT} + 1")
set(KORVANE_TEST_ROGUE_PORT ${_default_rogue_port} CACHE STRING "Port of the token-login stub with an untrusted certificate")
set(KORVANE_SERVICES_STATE ${CMAKE_BINARY_DIR}/service-stubs CACHE INTERNAL "Certificates, pid and log of the service stubs")
set(_services_env
  KORVANE_SERVICES_STATE=${KORVANE_SERVICES_STATE}
  KORVANE_TEST_HTTPS_PORT=${KORVANE_TEST_HTTPS_PORT} KORVANE_TEST_ROGUE_PORT=${KORVANE_TEST_ROGUE_PORT}
  KORVANE_TEST_ADMIN_PORT=${KORVANE_TEST_ADMIN_PORT} KORVANE_TEST_STATS_PORT=${KORVANE_TEST_STATS_PORT})
set(_serve_services ${CMAKE_CURRENT_LIST_DIR}/serve_services.sh)

add_test(NAME service_stubs_start COMMAND ${CMAKE_COMMAND} -E env ${_services_env} bash ${_serve_services} start)
add_test(NAME service_stubs_stop COMMAND ${CMAKE_COMMAND} -E env ${_services_env} bash ${_serve_services} stop)
set_tests_properties(service_stubs_start PROPERTIES FIXTURES_SETUP korvane_services LABELS integration)
set_tests_properties(service_stubs_stop PROPERTIES FIXTURES_CLEANUP korvane_services LABELS integration)

if(WIN32)
  # korvane-trust-test-ca comes from Tests/Windows.
  add_test(NAME service_stubs_trust COMMAND korvane-trust-test-ca add ${KORVANE_SERVICES_STATE}/ca.pem)
  add_test(NAME service_stubs_untrust COMMAND korvane-trust-test-ca remove ${KORVANE_SERVICES_STATE}/ca.pem)
  set_tests_properties(service_stubs_trust PROPERTIES FIXTURES_SETUP korvane_services
    DEPENDS service_stubs_start LABELS integration)
  set_tests_properties(service_stubs_untrust PROPERTIES FIXTURES_CLEANUP korvane_services LABELS integration)
endif()

set(KORVANE_SERVICES_TEST_ENVIRONMENT
  KORVANE_TEST_TOKEN_URL=https://127.0.0.1:${KORVANE_TEST_HTTPS_PORT}/game_api/token_login.shtml?token=
  KORVANE_TEST_ROGUE_TOKEN_URL=https://127.0.0.1:${KORVANE_TEST_ROGUE_PORT}/game_api/token_login.shtml?token=
  KORVANE_TEST_ADMIN_URL=http://127.0.0.1:${KORVANE_TEST_ADMIN_PORT}
  KORVANE_TEST_STATS_URL=https://127.0.0.1:${KORVANE_TEST_STATS_PORT}
  KORVANE_TEST_PLAIN_STATS_URL=http://127.0.0.1:${KORVANE_TEST_ADMIN_PORT})
if(NOT WIN32)
  # libcurl is given the tests' authority directly; the Windows build trusts it through the prefix.
  list(APPEND KORVANE_SERVICES_TEST_ENVIRONMENT KORVANE_TEST_CA_FILE=${KORVANE_SERVICES_STATE}/ca.pem)
endif()
korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/ServicesTests.cpp FIXTURES korvane_services
  ENVIRONMENT ${KORVANE_SERVICES_TEST_ENVIRONMENT})
if(CMAKE_CROSSCOMPILING)
  # The stubs keep one record log: the end-to-end case that counts the activation records takes
  # turns with this program, which posts some of its own.
  set_tests_properties(integration_ServicesTests PROPERTIES RESOURCE_LOCK korvane_service_records)
endif()
