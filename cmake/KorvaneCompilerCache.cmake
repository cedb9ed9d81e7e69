# Every build tree of the checkout compiles through ccache when it is installed (Debian's ccache),
# with one cache inside the checkout (build/ccache): the Windows builds' native sub-builds share
# their objects, and a rebuild after a configure change or a fresh build tree costs little.
# Paths below the checkout are hashed relative to it, so trees of one checkout share entries.
option(KORVANE_CCACHE "Compile through ccache when it is installed" ON)
set(KORVANE_CCACHE_DIR ${CMAKE_SOURCE_DIR}/build/ccache CACHE PATH "ccache's cache of this checkout")
if(KORVANE_CCACHE AND NOT CMAKE_C_COMPILER_LAUNCHER AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(KORVANE_CCACHE_PROGRAM ccache)
  if(KORVANE_CCACHE_PROGRAM)
    set(_launcher /usr/bin/env CCACHE_DIR=${KORVANE_CCACHE_DIR} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=5G ${KORVANE_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  endif()
endif()
