# korvane_unit_test(<file.cpp> <libs>... [PROPERTIES <name> <value>...]): one test program per
# test file; each GoogleTest case becomes a CTest test (discovered when ctest starts, through Wine
# for the Windows build) with the given test properties besides the usual ones.
include(GoogleTest)
function(korvane_unit_test file)
  get_filename_component(_name ${file} NAME_WE)
  set(_target unit_${_name})
  add_executable(${_target} ${file})
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  target_link_libraries(${_target} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main korvane_flags)
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS unit TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
