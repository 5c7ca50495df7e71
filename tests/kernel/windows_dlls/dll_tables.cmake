# SPDX-License-Identifier: MIT
# Fails unless the DLL or program at DLL exports exactly the names in
# EXPORTS (none for a program: -DEXPORTS=) and imports from no DLL but
# those in IMPORTS, which it must import, those in MAY_IMPORT, which it may
# (names in any case), and the C runtime and kernel32 that every MinGW file
# imports, as OBJDUMP -p shows its tables. The compiler's own runtime
# (libgcc_s, libstdc++, libwinpthread) is not among them: a file that
# imported it would not load where MinGW is not installed.
#
#   cmake -DDLL=... -DOBJDUMP=... -DEXPORTS="a;b" [-DIMPORTS="x.dll"] [-DMAY_IMPORT="y.dll"] -P dll_tables.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var DLL OBJDUMP)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT DEFINED EXPORTS)
  message(FATAL_ERROR "EXPORTS is not set (-DEXPORTS= for none)")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE tables RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]*" imported "${tables}")
string(REPLACE "DLL Name: " "" imported "${imported}")
string(TOLOWER "${imported}" imported)
list(SORT imported)
set(allowed kernel32.dll msvcrt.dll ucrtbase.dll)
foreach(name IN LISTS IMPORTS MAY_IMPORT)
  string(TOLOWER ${name} name)
  list(APPEND allowed ${name})
endforeach()
set(unexpected "")
foreach(name IN LISTS imported)
  # The Universal CRT comes as api-ms-win-crt-*.dll forwarders.
  if(NOT name IN_LIST allowed AND NOT name MATCHES "^api-ms-win-crt-.*\\.dll$")
    list(APPEND unexpected ${name})
  endif()
endforeach()
message(STATUS "${DLL} imports: ${imported}")
if(NOT imported MATCHES "kernel32\\.dll")
  message(FATAL_ERROR "no kernel32.dll among the imports of ${DLL}: were the tables read?")
endif()
if(unexpected)
  message(FATAL_ERROR "${DLL} imports from ${unexpected}, beyond ${allowed}")
endif()
foreach(name IN LISTS IMPORTS)
  string(TOLOWER ${name} name)
  if(NOT name IN_LIST imported)
    message(FATAL_ERROR "${DLL} does not import from ${name}")
  endif()
endforeach()

# The name pointer table lists each export as "[ ordinal] name".
string(FIND "${tables}" "[Ordinal/Name Pointer] Table" at)
set(exported "")
if(at GREATER_EQUAL 0)
  string(SUBSTRING "${tables}" ${at} -1 table)
  string(REGEX MATCH "^[^\n]*\n([ \t]*\\[[ 0-9]+\\] [^\n]*\n)*" table "${table}")
  string(REGEX MATCHALL "\\[[ 0-9]+\\] [^\n]*" exported "${table}")
  string(REGEX REPLACE "\\[[ 0-9]+\\] " "" exported "${exported}")
endif()
list(SORT exported)
set(wanted ${EXPORTS})
list(SORT wanted)
message(STATUS "${DLL} exports: ${exported}")
if(NOT "${exported}" STREQUAL "${wanted}")
  message(FATAL_ERROR "${DLL} exports ${exported}, not exactly ${wanted}")
endif()
