# Libraries taken from Debian's packages: the LZMA SDK sources (lzma-dev), rapidxml
# (librapidxml-dev), GoogleTest (libgtest-dev, libgmock-dev; its sources from googletest for the
# cross builds) and libcurl for the native build.
# The headers are copied into the build tree so that the Windows build never sees /usr/include.
set(KORVANE_THIRD_PARTY_DIR ${CMAKE_BINARY_DIR}/third_party)

set(_lzma_sdk /usr/include/lzma)
foreach(_f LzmaDec.c LzmaDec.h LzmaEnc.c LzmaEnc.h LzFind.c LzFind.h LzHash.h Types.h)
  if(NOT EXISTS ${_lzma_sdk}/${_f})
    message(FATAL_ERROR "LZMA SDK file ${_lzma_sdk}/${_f} is missing: install Debian's lzma-dev")
  endif()
  configure_file(${_lzma_sdk}/${_f} ${KORVANE_THIRD_PARTY_DIR}/lzma/${_f} COPYONLY)
endforeach()
add_library(korvane_lzma_dec STATIC ${KORVANE_THIRD_PARTY_DIR}/lzma/LzmaDec.c)
target_include_directories(korvane_lzma_dec SYSTEM PUBLIC ${KORVANE_THIRD_PARTY_DIR}/lzma)
target_compile_options(korvane_lzma_dec PRIVATE -O2 -w)
add_library(korvane_lzma_enc STATIC ${KORVANE_THIRD_PARTY_DIR}/lzma/LzmaEnc.c ${KORVANE_THIRD_PARTY_DIR}/lzma/LzFind.c)
target_include_directories(korvane_lzma_enc SYSTEM PUBLIC ${KORVANE_THIRD_PARTY_DIR}/lzma)
# The SDK's encoder is built single-threaded (no 7-Zip threading layer).
target_compile_definitions(korvane_lzma_enc PUBLIC _7ZIP_ST)
target_compile_options(korvane_lzma_enc PRIVATE -O2 -w)
foreach(_t korvane_lzma_dec korvane_lzma_enc)
  set_target_properties(${_t} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()

if(NOT EXISTS /usr/include/rapidxml/rapidxml.hpp)
  message(FATAL_ERROR "rapidxml is missing: install Debian's librapidxml-dev")
endif()
configure_file(/usr/include/rapidxml/rapidxml.hpp ${KORVANE_THIRD_PARTY_DIR}/rapidxml/rapidxml/rapidxml.hpp COPYONLY)
add_library(korvane_rapidxml INTERFACE)
target_include_directories(korvane_rapidxml SYSTEM INTERFACE ${KORVANE_THIRD_PARTY_DIR}/rapidxml)

# GoogleTest: the native build links Debian's prebuilt library (libgtest-dev, libgmock-dev); the
# cross builds compile its sources (googletest) once per build tree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  if(NOT TARGET GTest::gmock)
    message(FATAL_ERROR "GoogleTest's gmock is missing: install Debian's libgmock-dev")
  endif()
else()
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources are missing: install Debian's googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

if(NOT WIN32)
  find_package(CURL REQUIRED)
  find_package(OpenSSL REQUIRED)  # SHA-256 and detached signatures (libssl-dev)
  find_package(Threads REQUIRED)
endif()
