# The code's layers: libraries stacked so that each builds only on the ones below it.
#
# korvane_layer(<name> FOLDERS <folder>... [USES <layer>...] [PROGRAM])
#   Declares a layer owning every source file below its folders (relative to Code/, subfolders
#   included). A folder inside another layer's folder belongs to the deeper layer. USES names the
#   layers it builds on; it may include their headers and those of the layers below them, and
#   nothing else of Code/. PROGRAM declares a program's folder: checked, but its target is made
#   by its own CMakeLists.
# korvane_add_layers()
#   After the last declaration: makes one static library per layer (an interface library while a
#   layer has no source for this platform), links it to the layers it uses, and makes every layer
#   and program wait for the include check (cmake/check_layers.py), which fails the build naming
#   file and line of any include of a layer that is not below.

set_property(GLOBAL PROPERTY KORVANE_LAYERS "")

function(korvane_layer name)
  cmake_parse_arguments(ARG "PROGRAM" "" "FOLDERS;USES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KORVANE_LAYERS ${name})
  set_property(GLOBAL PROPERTY KORVANE_LAYER_${name}_FOLDERS ${ARG_FOLDERS})
  set_property(GLOBAL PROPERTY KORVANE_LAYER_${name}_USES ${ARG_USES})
  set_property(GLOBAL PROPERTY KORVANE_LAYER_${name}_PROGRAM ${ARG_PROGRAM})
endfunction()

# The .cpp/.c files of `layer` for this platform: below its folders, minus those below a deeper
# folder of another layer, minus the other platform's Windows/ or Posix/ folders.
function(_korvane_layer_sources layer root out)
  get_property(_layers GLOBAL PROPERTY KORVANE_LAYERS)
  get_property(_folders GLOBAL PROPERTY KORVANE_LAYER_${layer}_FOLDERS)
  if(KORVANE_PLATFORM STREQUAL "Windows")
    set(_other Posix)
  else()
    set(_other Windows)
  endif()
  set(_all "")
  foreach(_folder IN LISTS _folders)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${root}/${_folder}/*.cpp ${root}/${_folder}/*.c)
    list(APPEND _all ${_found})
  endforeach()
  list(FILTER _all EXCLUDE REGEX "/${_other}/")
  foreach(_other_layer IN LISTS _layers)
    if(_other_layer STREQUAL layer)
      continue()
    endif()
    get_property(_other_folders GLOBAL PROPERTY KORVANE_LAYER_${_other_layer}_FOLDERS)
    foreach(_deeper IN LISTS _other_folders)
      foreach(_folder IN LISTS _folders)
        string(FIND "${_deeper}/" "${_folder}/" _at)
        if(_at EQUAL 0 AND NOT _deeper STREQUAL _folder)
          list(FILTER _all EXCLUDE REGEX "^${root}/${_deeper}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

function(korvane_add_layers)
  set(_root ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(_layers GLOBAL PROPERTY KORVANE_LAYERS)

  # The layer table for the check: one line per layer, "name|uses,...|folder;...".
  set(_table "")
  foreach(_layer IN LISTS _layers)
    get_property(_folders GLOBAL PROPERTY KORVANE_LAYER_${_layer}_FOLDERS)
    get_property(_uses GLOBAL PROPERTY KORVANE_LAYER_${_layer}_USES)
    string(REPLACE ";" "," _uses_text "${_uses}")
    string(APPEND _table "${_layer}|${_uses_text}|${_folders}\n")
  endforeach()
  set(_table_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(WRITE ${_table_file} "${_table}")

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB_RECURSE _checked CONFIGURE_DEPENDS ${_root}/*.h ${_root}/*.hpp ${_root}/*.cpp ${_root}/*.c)
  set(_stamp ${CMAKE_BINARY_DIR}/layers.checked)
  set(_checker ${CMAKE_SOURCE_DIR}/cmake/check_layers.py)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${Python3_EXECUTABLE} ${_checker} ${_root} ${_table_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_checker} ${_table_file} ${_checked}
    COMMENT "Checking that every layer includes only the layers below it" VERBATIM)
  add_custom_target(korvane_layer_check DEPENDS ${_stamp})

  foreach(_layer IN LISTS _layers)
    get_property(_program GLOBAL PROPERTY KORVANE_LAYER_${_layer}_PROGRAM)
    if(_program)
      continue()
    endif()
    get_property(_uses GLOBAL PROPERTY KORVANE_LAYER_${_layer}_USES)
    _korvane_layer_sources(${_layer} ${_root} _sources)
    if(_sources)
      add_library(${_layer} STATIC ${_sources})
      target_link_libraries(${_layer} PRIVATE ${_uses})
      if(_uses)
        # Every layer reaches the code's include root, flags and definitions through the bottom one.
        target_link_libraries(${_layer} PUBLIC korvane_common)
      endif()
    else()
      add_library(${_layer} INTERFACE)
      target_link_libraries(${_layer} INTERFACE ${_uses})
    endif()
    add_dependencies(${_layer} korvane_layer_check)
  endforeach()
endfunction()
