# The package engine's integration tests: the engine against nginx, and korvane-sync run as the
# player's tool would be (a good server, the stored copy offline, and a server that is down).
korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/PackageEngineTests.cpp LIBS korvane_publishing)

if(TARGET korvane-sync)
  set(_sync_dir ${CMAKE_CURRENT_BINARY_DIR}/sync-dir)
  set(_sync_url http://127.0.0.1:${KORVANE_TEST_HTTP_PORT}/engine/sync/)
  add_test(NAME engine_sync_files COMMAND integration_PackageEngineTests --gtest_filter=SyncFixture.Prepare)
  set_tests_properties(engine_sync_files PROPERTIES FIXTURES_SETUP korvane_sync_files FIXTURES_REQUIRED korvane_http
    ENVIRONMENT "${KORVANE_HTTP_TEST_ENVIRONMENT}" LABELS integration)
  add_test(NAME engine_sync_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_sync_dir})
  set_tests_properties(engine_sync_clean PROPERTIES FIXTURES_SETUP korvane_sync_files LABELS integration)

  add_test(NAME engine_sync_download COMMAND korvane-sync --server ${_sync_url} --sid 501 --dir ${_sync_dir})
  set_tests_properties(engine_sync_download PROPERTIES FIXTURES_REQUIRED "korvane_http;korvane_sync_files"
    FIXTURES_SETUP korvane_sync_done PASS_REGULAR_EXPRESSION "matches Startup3.1.4.crc \\(5 files\\)"
    DEPENDS engine_sync_clean LABELS integration TIMEOUT 120)
  # Offline: the stored manifest and the client folder written by the run above.
  add_test(NAME engine_sync_local COMMAND korvane-sync --local --force-version 3.1.4 --dir ${_sync_dir})
  set_tests_properties(engine_sync_local PROPERTIES FIXTURES_REQUIRED korvane_sync_done
    PASS_REGULAR_EXPRESSION "matches Startup3.1.4.crc" LABELS integration)
  # Nothing listens on the discard port: a clear message and a non-zero exit, no hang.
  add_test(NAME engine_sync_server_down COMMAND korvane-sync --server http://127.0.0.1:9/ --sid 501 --dir ${_sync_dir}-down)
  set_tests_properties(engine_sync_server_down PROPERTIES WILL_FAIL TRUE LABELS integration TIMEOUT 180)
  add_test(NAME engine_sync_server_down_message COMMAND korvane-sync --server http://127.0.0.1:9/ --sid 501 --dir ${_sync_dir}-down2)
  set_tests_properties(engine_sync_server_down_message PROPERTIES PASS_REGULAR_EXPRESSION "no client version for server id"
    LABELS integration TIMEOUT 180)
endif()
