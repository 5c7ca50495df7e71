# SPDX-License-Identifier: MIT
# Fails unless the library at LIBRARY needs no C++ runtime: none among its
# NEEDED entries (READELF -d), and no C++ runtime symbol among those it
# leaves undefined (NM -D), which a host that happens to load libstdc++
# would otherwise supply without anyone noticing.
foreach(var LIBRARY READELF NM)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} -d ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
string(REGEX REPLACE "\\(NEEDED\\)[^[]*\\[([^]]*)\\]" "\\1" needed "${needed}")
message(STATUS "NEEDED: ${needed}")
# The C library is always there: finding it shows the entries were read.
if(NOT needed MATCHES "libc\\.so")
  message(FATAL_ERROR "no libc among the NEEDED entries of ${LIBRARY}: the readelf output was not understood")
endif()
foreach(entry IN LISTS needed)
  if(entry MATCHES "^lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|supc\\+\\+)\\.")
    message(FATAL_ERROR "${LIBRARY} needs the C++ runtime: ${entry}")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} -D --undefined-only ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "[ \t]U [^\n]*" strong "${undefined}")
# The memory service calls free, which no compiler expands in place (memcpy,
# say, becomes a few instructions on s390x).
if(NOT strong MATCHES "U free(@|;|$)")
  message(FATAL_ERROR "free is not among the undefined symbols of ${LIBRARY}: the nm output was not understood")
endif()
foreach(symbol IN LISTS strong)
  if(symbol MATCHES "U (_Z|__cxa_|__gxx_|_Unwind_)")
    message(FATAL_ERROR "${LIBRARY} uses the C++ runtime:${symbol}")
  endif()
endforeach()
message(STATUS "${LIBRARY} needs no C++ runtime")
