# The package engine's integration tests: the engine against nginx, and korvane-sync run as the
# player's tool would be (a good server, the stored copy offline, and a server that is down).
korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/PackageEngineTests.cpp LIBS korvane_publishing)

# korvane_expect_exit(<name> <exit code> <output regex> <korvane-sync argument>...): runs korvane-sync
# and checks both its exit code and its output.
function(korvane_expect_exit name code output)
  string(REPLACE ";" "|" _arguments "${ARGN}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DEXPECTED_CODE=${code} "-DEXPECTED_OUTPUT=${output}"
    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DPROGRAM=$<TARGET_FILE:korvane-sync> "-DARGUMENTS=${_arguments}"
    -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ExpectExit.cmake)
  set_tests_properties(${name} PROPERTIES LABELS integration TIMEOUT 180)
endfunction()

if(TARGET korvane-sync)
  set(_sync_dir ${CMAKE_CURRENT_BINARY_DIR}/sync-dir)
  set(_sync_url http://127.0.0.1:${KORVANE_TEST_HTTP_PORT}/engine/sync/)
  add_test(NAME engine_sync_files COMMAND integration_PackageEngineTests --gtest_filter=SyncFixture.Prepare)
  set_tests_properties(engine_sync_files PROPERTIES FIXTURES_SETUP korvane_sync_files FIXTURES_REQUIRED korvane_http
    ENVIRONMENT "${KORVANE_HTTP_TEST_ENVIRONMENT}" LABELS integration)
  add_test(NAME engine_sync_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_sync_dir})
  set_tests_properties(engine_sync_clean PROPERTIES FIXTURES_SETUP korvane_sync_files LABELS integration)

  korvane_expect_exit(engine_sync_download 0 "matches Startup3\\.1\\.4\\.crc \\(5 files\\)"
    --server ${_sync_url} --sid 501 --dir ${_sync_dir})
  set_tests_properties(engine_sync_download PROPERTIES FIXTURES_REQUIRED "korvane_http;korvane_sync_files"
    FIXTURES_SETUP korvane_sync_done DEPENDS engine_sync_clean TIMEOUT 120)
  # Offline: the stored manifest and the client folder written by the run above.
  korvane_expect_exit(engine_sync_local 0 "matches Startup3\\.1\\.4\\.crc" --local --force-version 3.1.4 --dir ${_sync_dir})
  set_tests_properties(engine_sync_local PROPERTIES FIXTURES_REQUIRED korvane_sync_done)
  # Nothing listens on the discard port: exit code 3 (no version) with a clear message, no hang.
  korvane_expect_exit(engine_sync_server_down 3 "no client version for server id"
    --server http://127.0.0.1:9/ --sid 501 --dir ${_sync_dir}-down)
endif()
