# The round trip through the real programs: korvane-publish writes into the served folder,
# korvane-sync installs from nginx. Each build runs its own programs (the .exe files under Wine).
if(TARGET korvane-publish AND TARGET korvane-sync)
  korvane_http_test(${CMAKE_CURRENT_LIST_DIR}/RoundTripTests.cpp LIBS korvane_publishing
    ENVIRONMENT KORVANE_PUBLISH_TOOL=$<TARGET_FILE:korvane-publish> KORVANE_SYNC_TOOL=$<TARGET_FILE:korvane-sync>)
  add_dependencies(integration_RoundTripTests korvane-publish korvane-sync)
  target_compile_definitions(integration_RoundTripTests PRIVATE KORVANE_TEST_SIGNING_DIR="${KORVANE_TEST_SIGNING_DIR}")
endif()
