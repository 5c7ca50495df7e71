# SPDX-License-Identifier: MIT
# Checks the shared libraries TOOLS (a list of xbmtool executables) ask for
# at start-up: libpng and libnetpbm are opened only when a PNG or PBM is
# handled (and bring libz themselves), and with STATIC_RUNTIME on the C++
# runtime is linked in, so neither libstdc++ nor libgcc_s is asked for.
cmake_minimum_required(VERSION 3.25)
set(forbidden "^libpng" "^libnetpbm" "^libz\\.")
if(STATIC_RUNTIME)
  list(APPEND forbidden "^libstdc\\+\\+" "^libgcc_s")
endif()

foreach(tool ${TOOLS})
  execute_process(COMMAND ${READELF} -d ${tool}
    RESULT_VARIABLE result OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${tool} failed (${result}): ${errors}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
  set(needed "")
  foreach(entry ${entries})
    string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${entry}")
    list(APPEND needed ${library})
  endforeach()
  # A list read wrongly would pass everything below.
  if(NOT "libhostkernel.so.1" IN_LIST needed OR NOT needed MATCHES "(^|;)libc\\.so")
    message(FATAL_ERROR "${tool}: expected libhostkernel.so.1 and libc among NEEDED, read '${needed}' from:\n${dynamic}")
  endif()
  foreach(library ${needed})
    foreach(pattern ${forbidden})
      if(library MATCHES "${pattern}")
        message(FATAL_ERROR "${tool} needs ${library} at start-up (NEEDED: ${needed})")
      endif()
    endforeach()
  endforeach()
  message(STATUS "${tool}: NEEDED ${needed}")
endforeach()
