# The resource pack linked into Korvane.exe as resource 101 of type "ResPack": every file of the
# skin folder of the build tree (KORVANE_SKIN_DIR: the skin's layouts, the configured main frame
# layout and the pictures), packed at build time by `korvane-publish respack`.
#
# The Windows builds need a korvane-publish that runs on the build machine. Running the Windows
# tool under Wine would tie every build to a booted Wine prefix (and its start-up time and
# failures); instead the host's own korvane-publish is built from the same sources in a native
# sub-build (build tree "host-tools", tools only) and run directly.
if(NOT DEFINED KORVANE_SKIN_DIR)
  set(KORVANE_SKIN_DIR ${CMAKE_BINARY_DIR}/Skin)
endif()
set(KORVANE_RESOURCE_PACK ${CMAKE_BINARY_DIR}/ResPack.bin)

# korvane_resource_pack(): defines the target korvane_respack that makes KORVANE_RESOURCE_PACK.
# Sets KORVANE_RESOURCE_PACK_BUILT in the caller's scope: false when the skin folder holds no
# files (the executable then carries no pack and its windows are not created).
function(korvane_resource_pack)
  file(GLOB _skin_files CONFIGURE_DEPENDS ${KORVANE_SKIN_DIR}/*)
  if(NOT _skin_files)
    message(STATUS "No skin files in ${KORVANE_SKIN_DIR}: Korvane.exe carries no resource pack")
    set(KORVANE_RESOURCE_PACK_BUILT FALSE PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(_host_dir ${CMAKE_BINARY_DIR}/host-tools)
    set(_publish ${_host_dir}/Code/Tools/korvane-publish)
    ExternalProject_Add(korvane_host_tools
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${_host_dir}
      CMAKE_GENERATOR Ninja
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKORVANE_HOST_TOOLS_ONLY=ON -DKORVANE_DEPLOY=${KORVANE_DEPLOY}
                 -DKORVANE_WERROR=${KORVANE_WERROR} -DKORVANE_TEST_HTTP_PORT=${KORVANE_TEST_HTTP_PORT}
                 -DKORVANE_TEST_HTTPS_PORT=${KORVANE_TEST_HTTPS_PORT} -DKORVANE_TEST_STATS_PORT=${KORVANE_TEST_STATS_PORT}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${_host_dir} --target korvane-publish
      BUILD_BYPRODUCTS ${_publish}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
    set(_publish_target korvane_host_tools)
  else()
    set(_publish $<TARGET_FILE:korvane-publish>)
    set(_publish_target korvane-publish)
  endif()
  add_custom_command(OUTPUT ${KORVANE_RESOURCE_PACK}
    COMMAND ${_publish} respack --source ${KORVANE_SKIN_DIR} --out ${KORVANE_RESOURCE_PACK}
    DEPENDS ${_skin_files} ${_publish_target}
    COMMENT "Packing the skin into ${KORVANE_RESOURCE_PACK}"
    VERBATIM)
  add_custom_target(korvane_respack DEPENDS ${KORVANE_RESOURCE_PACK})
  set(KORVANE_RESOURCE_PACK_BUILT TRUE PARENT_SCOPE)
endfunction()
