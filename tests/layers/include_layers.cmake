# SPDX-License-Identifier: MIT
# Checks that xbmtool's folders include only downward: commands/, with
# hotspot/ and lenient/ beside it (the readings that info, decode, show and
# encode add to the module's), above diagnosis/, output/ and images/,
# which sit side by side above system/ and its per-system folders. failure.h, at the top of the tree, is below them
# all. An interface that the system layer implements belongs to it, so an
# arrow up is a header in the wrong folder. TOOL_DIR is hosts/xbmtool.
cmake_minimum_required(VERSION 3.25)
set(layer_commands 3)
set(layer_hotspot 3)
set(layer_lenient 3)
set(layer_diagnosis 2)
set(layer_output 2)
set(layer_images 2)
set(layer_system 1)
set(layer_top 0)

function(layer_of path out)
  string(REGEX MATCH "^[^/]+/" folder "${path}")
  string(REGEX REPLACE "/$" "" folder "${folder}")
  if(folder STREQUAL "")
    set(folder top)
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${TOOL_DIR} ${TOOL_DIR}/*.cpp ${TOOL_DIR}/*.h)
set(upward "")
set(arrows 0)
foreach(source ${sources})
  layer_of("${source}" from)
  if(NOT DEFINED layer_${from})
    message(FATAL_ERROR "${source}: its folder ${from}/ has no layer here; give it one")
  endif()
  file(STRINGS ${TOOL_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${line}")
    # Only the tool's own files: the module's and the kernel's headers
    # (common/, host/, kernel/, entry/) are below the tool altogether.
    if(NOT EXISTS ${TOOL_DIR}/${included})
      continue()
    endif()
    math(EXPR arrows "${arrows} + 1")
    layer_of("${included}" to)
    if(layer_${to} GREATER layer_${from})
      list(APPEND upward "${source} includes ${included}")
    endif()
  endforeach()
endforeach()
# A glob or a pattern gone wrong would find nothing and pass.
if(arrows LESS 100)
  message(FATAL_ERROR "read only ${arrows} includes of the tool's own files under ${TOOL_DIR}")
endif()
if(upward)
  list(JOIN upward "\n  " listed)
  message(FATAL_ERROR "includes that run up a layer:\n  ${listed}")
endif()
message(STATUS "${arrows} includes of the tool's own files, none upward")
