# SPDX-License-Identifier: MIT
# Checks what the xbmtool executables TOOLS ask of the system, by LAYER, the
# system layer they were built with (system/ in the tool's sources):
# - posix: none of the calls that only Linux or glibc has is imported (NM -D
#   --undefined-only), and no /proc path is named in the binary, so that the
#   build stands for one on macOS or a BSD, which have neither.
# - linux: the Linux layer's own calls and /proc paths are seen, which shows
#   that the checks above find what they look for.
cmake_minimum_required(VERSION 3.25)
set(linux_only fopencookie getrandom dl_iterate_phdr statx copy_file_range sendfile
  memfd_create pipe2 dup3 renameat2)
# What the Linux layer uses, of the above, and the /proc paths it names.
set(linux_layer fopencookie getrandom)
set(linux_layer_paths /proc/self/exe /proc/self/fd/)

if(NOT LAYER STREQUAL "posix" AND NOT LAYER STREQUAL "linux")
  message(FATAL_ERROR "LAYER is '${LAYER}', not posix or linux")
endif()
foreach(tool ${TOOLS})
  execute_process(COMMAND ${NM} -D --undefined-only ${tool}
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -D --undefined-only ${tool} failed (${result}): ${errors}")
  endif()
  # Each line "U name" or "U name@VERSION": the names alone.
  string(REGEX MATCHALL "U [^@\n ]+" entries "${listing}")
  set(imports "")
  foreach(entry ${entries})
    string(SUBSTRING "${entry}" 2 -1 name)
    list(APPEND imports ${name})
  endforeach()
  # A list read wrongly would pass everything below.
  if(NOT "dlopen" IN_LIST imports OR NOT "fchdir" IN_LIST imports)
    message(FATAL_ERROR "${tool}: expected dlopen and fchdir among the imports, read '${imports}' from:\n${listing}")
  endif()
  file(STRINGS ${tool} proc_paths REGEX "/proc/")

  if(LAYER STREQUAL "posix")
    set(found "")
    foreach(name ${linux_only})
      # Large-file variants too: sendfile64.
      if(name IN_LIST imports OR "${name}64" IN_LIST imports)
        list(APPEND found ${name})
      endif()
    endforeach()
    if(found)
      message(FATAL_ERROR "${tool} imports ${found}, which only Linux or glibc has")
    endif()
    if(proc_paths)
      message(FATAL_ERROR "${tool} names /proc in: ${proc_paths}")
    endif()
  else()
    foreach(name ${linux_layer})
      if(NOT name IN_LIST imports)
        message(FATAL_ERROR "${tool}: built with the Linux layer, yet ${name} is not among its imports: ${imports}")
      endif()
    endforeach()
    foreach(path ${linux_layer_paths})
      if(NOT proc_paths MATCHES "${path}")
        message(FATAL_ERROR "${tool}: built with the Linux layer, yet ${path} is not among its strings: ${proc_paths}")
      endif()
    endforeach()
  endif()
  message(STATUS "${tool} (${LAYER} layer): as expected")
endforeach()
