# korvane_unit_test(<file.cpp> <libs>... [PROPERTIES <name> <value>...]): one test program per
# test file; each GoogleTest case becomes a CTest test (discovered when ctest starts, through Wine
# for the Windows build) with the given test properties besides the usual ones.
include(GoogleTest)
set(KORVANE_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)

# korvane_gtest_once(<target> <working dir> <label>): for the Windows builds, whose tests run
# under Wine. The GoogleTest program runs once, whole, as the CTest test <target>, and each of its
# cases stays a CTest test of its own that only reads its result from that run (cmake/wine-run.sh
# with KORVANE_GTEST_RESULTS), so that a program of fifty cases costs one Wine start, not fifty.
# Give the test <target> what the program needs (fixtures, locks, environment); the function sets
# KORVANE_CASE_PROPERTIES in the caller's scope to the properties every case needs.
function(korvane_gtest_once target dir label)
  set(_results ${CMAKE_CURRENT_BINARY_DIR}/${target}.results.xml)
  add_test(NAME ${target} COMMAND bash ${KORVANE_WINE_RUN} --results ${_results} $<TARGET_FILE:${target}>
           WORKING_DIRECTORY ${dir})
  # The whole program's time: the sum of its cases' limits would be far too generous.
  set_tests_properties(${target} PROPERTIES LABELS ${label} TIMEOUT 900 FIXTURES_SETUP ${target}_results)
  set(KORVANE_CASE_PROPERTIES LABELS ${label} FIXTURES_REQUIRED ${target}_results TIMEOUT 60
      ENVIRONMENT KORVANE_GTEST_RESULTS=${_results} PARENT_SCOPE)
endfunction()

function(korvane_unit_test file)
  get_filename_component(_name ${file} NAME_WE)
  set(_target unit_${_name})
  add_executable(${_target} ${file})
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  target_link_libraries(${_target} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main korvane_flags)
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  set(_properties LABELS unit TIMEOUT 120 ${ARG_PROPERTIES})
  if(CMAKE_CROSSCOMPILING)
    korvane_gtest_once(${_target} ${CMAKE_CURRENT_BINARY_DIR} unit)
    if(ARG_PROPERTIES)
      set_tests_properties(${_target} PROPERTIES ${ARG_PROPERTIES})
    endif()
    set(_properties ${KORVANE_CASE_PROPERTIES})
  endif()
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${_properties})
endfunction()
