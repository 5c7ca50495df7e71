# SPDX-License-Identifier: MIT
# The include check run on fixture/, a small tree that breaks the layers in
# each way the check knows, beside includes that keep to them: it must
# fail, listing exactly the lines of EXPECTED, no fewer and no more. Asked
# to read more includes than the fixture has, it must fail on its floor.
# CHECK is include_layers.cmake, FIXTURE the tree, EXPECTED the list.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTOP=${FIXTURE} -DFLOOR=15 -DJS_FLOOR=3 -DTOOL_FLOOR=3 -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed on a tree that breaks the layers")
endif()
string(REGEX MATCHALL "[^\n]+:[0-9]+: (includes|imports) [^\n]+" reported "${err}")
file(STRINGS ${EXPECTED} expected)
if(NOT reported STREQUAL expected)
  list(JOIN expected "\n  " listed)
  message(FATAL_ERROR "the check did not list exactly these:\n  ${listed}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -DTOP=${FIXTURE} -DFLOOR=1000 -DJS_FLOOR=3 -DTOOL_FLOOR=3 -P ${CHECK}
  RESULT_VARIABLE result
  ERROR_VARIABLE err)
# CMake wraps a fatal message over lines.
string(REGEX REPLACE "[ \t\n]+" " " err_flat "${err}")
if(result EQUAL 0 OR NOT err_flat MATCHES "read only [0-9]+ includes in [0-9]+ files under .*, fewer than 1000")
  message(FATAL_ERROR "the check did not stop at its floor:\n${err}")
endif()
message(STATUS "the check lists each break of the layers in fixture/, and stops at its floor")
