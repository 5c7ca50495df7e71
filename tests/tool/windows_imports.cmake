# SPDX-License-Identifier: MIT
# Fails unless the executable at EXE imports the kernel DLL and otherwise
# only DLLs that every Windows has (SYSTEM, names in any case) and the C
# runtime, as OBJDUMP -p shows its table: MinGW's own runtime (libstdc++,
# libgcc, libwinpthread) is linked in, not shipped.
#
#   cmake -DEXE=... -DOBJDUMP=... -DKERNEL=libhostkernel.dll -DSYSTEM="a.dll;b.dll" -P windows_imports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE tables RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]*" imported "${tables}")
string(REPLACE "DLL Name: " "" imported "${imported}")
string(TOLOWER "${imported}" imported)
set(allowed kernel32.dll msvcrt.dll ucrtbase.dll)
foreach(name IN LISTS SYSTEM KERNEL)
  string(TOLOWER ${name} name)
  list(APPEND allowed ${name})
endforeach()
message(STATUS "${EXE} imports: ${imported}")
if(NOT "kernel32.dll" IN_LIST imported)
  message(FATAL_ERROR "no kernel32.dll among the imports of ${EXE}: were the tables read?")
endif()
string(TOLOWER ${KERNEL} kernel)
if(NOT kernel IN_LIST imported)
  message(FATAL_ERROR "${EXE} does not import ${KERNEL}")
endif()
foreach(name IN LISTS imported)
  if(NOT name IN_LIST allowed AND NOT name MATCHES "^api-ms-win-crt-.*\\.dll$")
    message(FATAL_ERROR "${EXE} imports ${name}, beyond the system's DLLs ${allowed}")
  endif()
endforeach()
