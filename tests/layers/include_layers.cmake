# SPDX-License-Identifier: MIT
# Checks that the tree includes only downward. The layers, bottom to top:
#   0 the module, src/
#   1 the kernels, kernel/ (and kernel/memory/)
#   2 the library every host shares, xbmhost/
#   3 the hosts, hosts/<name>/, side by side: none includes another's files
#   4 the tests, fuzz/ and bench/
# src/ includes only src/. A host's own tests, tests/hosts/<name>/, may
# include that host's files; other tests, fuzz and bench include no host's
# files. Tests include each other's helpers freely: they are one layer, and
# the tree has such arrows on purpose: tests/module/reliability/host_calls.h,
# the recording host, serves fuzz/, tests/kernel/posix/ and four folders of
# tests/module/; tests/module/interop/ reads the lenient cases of
# tests/hosts/xbmtool/ (lenient_cases.h, text alone: it reaches no host file).
# Inside xbmtool the folders are layered too (tool_layer_* below).
#
# Each #include "..." is resolved as the build resolves it: from the
# including file's folder, then from the include folders the CMakeLists
# give it. Those differ per target, and a wrong include folder is itself the
# fault to catch, so after the folders a file may use come all the others
# of the tree: an include that names a file only another host's folder has
# (as the reactor's "failure.h" named xbmtool's) is found there and
# reported. An include found under no folder fails the check too: it could
# hide such an arrow. The hosts' and tests' JavaScript is read the same way:
# an import of a path (not of a package by name, as the page's 'xbmflt') is
# held to the same layers.
#
# TOP is the tree to check. FLOOR and JS_FLOOR are the fewest includes and
# imports it must read, TOOL_FLOOR the fewest between xbmtool's own files:
# a glob or a pattern gone wrong reads nothing and would pass. EXCLUDE lists
# folders of TOP to leave out (this check's own fixture).
cmake_minimum_required(VERSION 3.25)
foreach(input TOP FLOOR JS_FLOOR TOOL_FLOOR)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "give -D${input}=")
  endif()
endforeach()
get_filename_component(TOP "${TOP}" ABSOLUTE)

# Inside xbmtool: commands/, with hotspot/ and lenient/ beside it (the
# readings that info, decode, show and encode add to the module's), above
# output/ and images/, side by side above system/ and its per-system
# folders. An interface that the system layer implements belongs to it, so
# an arrow up is a header in the wrong folder.
set(tool_dir hosts/xbmtool)
set(tool_layer_commands 3)
set(tool_layer_hotspot 3)
set(tool_layer_lenient 3)
set(tool_layer_output 2)
set(tool_layer_images 2)
set(tool_layer_system 1)
set(tool_layer_top 0)

# Where a file of the tree sits: its layer's rank and name, the host it
# belongs to (a host's folder or its tests' folder), and the test folder a
# test's own include folder is: tests/<layer>/<name>/ or tests/<name>/.
function(place_of path)
  set(rank "")
  set(layer "")
  set(host "")
  set(test_dir "")
  if(path MATCHES "^src/")
    set(rank 0)
    set(layer "the module (src/)")
  elseif(path MATCHES "^kernel/")
    set(rank 1)
    set(layer "the kernels (kernel/)")
  elseif(path MATCHES "^xbmhost/")
    set(rank 2)
    set(layer "the hosts' shared library (xbmhost/)")
  elseif(path MATCHES "^hosts/([^/]+)/")
    set(rank 3)
    set(host "${CMAKE_MATCH_1}")
    set(layer "host ${host} (hosts/${host}/)")
  elseif(path MATCHES "^(tests/(module|kernel|xbmhost|hosts)/[^/]+)/")
    set(rank 4)
    set(test_dir "${CMAKE_MATCH_1}")
    set(layer "the tests (${test_dir}/)")
    if(path MATCHES "^tests/hosts/([^/]+)/")
      set(host "${CMAKE_MATCH_1}")
    endif()
  elseif(path MATCHES "^(tests/[^/]+)/")
    set(rank 4)
    set(test_dir "${CMAKE_MATCH_1}")
    set(layer "the tests (${test_dir}/)")
  elseif(path MATCHES "^(fuzz|bench)/")
    set(rank 4)
    set(layer "the tests (${CMAKE_MATCH_1}/)")
  else()
    set(layer "no layer (it is outside src/, kernel/, xbmhost/, hosts/, tests/, fuzz/ and bench/)")
  endif()
  set(place_rank "${rank}" PARENT_SCOPE)
  set(place_layer "${layer}" PARENT_SCOPE)
  set(place_host "${host}" PARENT_SCOPE)
  set(place_test_dir "${test_dir}" PARENT_SCOPE)
endfunction()

# Whether a file at rank from_rank (of host from_host, if any) may include
# one at to_rank (of host to_host). Below the hosts, a rank no higher than
# one's own: so src/ includes only src/.
function(allowed from_rank from_host to_rank to_host out)
  set(ok FALSE)
  if(to_rank STREQUAL "")
    # Outside the layers: nothing may lean on it.
  elseif(to_rank LESS 3)
    if(NOT to_rank GREATER from_rank)
      set(ok TRUE)
    endif()
  elseif(to_rank EQUAL 3)
    # A host's files, to that host and to its own tests alone.
    if(from_rank GREATER_EQUAL 3 AND NOT from_host STREQUAL "" AND from_host STREQUAL to_host)
      set(ok TRUE)
    endif()
  elseif(from_rank EQUAL 4)
    # A test on a test's helpers.
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# The include folders of the tree, as the CMakeLists give them: the module
# (src/), the top (for "kernel/..." and "xbmhost/..."), the memory kernel's
# and the shared library's folders, each host's folder, hosts/ itself
# (tests/hosts/xbmtool's "xbmtool/..."), and the test folders (tests/support/,
# tests/module/reliability/ for the fuzz targets, tests/hosts/xbmtool/ for
# the interoperability test, fuzz/ for its replay).
set(shared_roots src)
foreach(root kernel/memory xbmhost)
  if(IS_DIRECTORY ${TOP}/${root})
    list(APPEND shared_roots ${root})
  endif()
endforeach()
list(APPEND shared_roots .)
function(folders_of out)
  file(GLOB found LIST_DIRECTORIES true RELATIVE ${TOP} ${ARGN})
  list(SORT found)
  set(kept "")
  foreach(path IN LISTS found)
    if(IS_DIRECTORY ${TOP}/${path})
      list(APPEND kept ${path})
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
folders_of(host_roots ${TOP}/hosts/* ${TOP}/hosts)
folders_of(test_roots ${TOP}/tests/* ${TOP}/tests/module/* ${TOP}/tests/kernel/*
  ${TOP}/tests/xbmhost/* ${TOP}/tests/hosts/* ${TOP}/fuzz)
list(FILTER test_roots EXCLUDE REGEX "^tests/(module|kernel|xbmhost|hosts)$")

# The first file an include names, searched in the order given; found in
# resolved_path (relative to TOP) or empty.
function(resolve included dirs)
  foreach(dir IN LISTS dirs)
    if(dir STREQUAL ".")
      set(candidate "${included}")
    else()
      set(candidate "${dir}/${included}")
    endif()
    if(EXISTS ${TOP}/${candidate} AND NOT IS_DIRECTORY ${TOP}/${candidate})
      get_filename_component(full ${TOP}/${candidate} ABSOLUTE)
      file(RELATIVE_PATH rel ${TOP} ${full})
      set(resolved_path "${rel}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(resolved_path "" PARENT_SCOPE)
endfunction()

function(tool_folder_of path out)
  string(REGEX REPLACE "^${tool_dir}/" "" inside "${path}")
  string(REGEX MATCH "^[^/]+/" folder "${inside}")
  string(REGEX REPLACE "/$" "" folder "${folder}")
  if(folder STREQUAL "")
    set(folder top)
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

set(excluded_regex "")
foreach(dir IN LISTS EXCLUDE)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped "${dir}")
  list(APPEND excluded_regex "^${escaped}/")
endforeach()
list(JOIN excluded_regex "|" excluded_regex)

set(sources "")
set(scripts "")
foreach(area src kernel xbmhost hosts tests fuzz bench)
  if(IS_DIRECTORY ${TOP}/${area})
    file(GLOB_RECURSE found RELATIVE ${TOP} ${TOP}/${area}/*.c ${TOP}/${area}/*.cpp ${TOP}/${area}/*.h)
    list(APPEND sources ${found})
    file(GLOB_RECURSE found RELATIVE ${TOP} ${TOP}/${area}/*.js ${TOP}/${area}/*.mjs)
    list(APPEND scripts ${found})
  endif()
endforeach()
# Packages installed for a test, and the package copied beside the page.
list(FILTER scripts EXCLUDE REGEX "(^|/)(node_modules|vendor)/")
if(excluded_regex)
  list(FILTER sources EXCLUDE REGEX "${excluded_regex}")
  list(FILTER scripts EXCLUDE REGEX "${excluded_regex}")
endif()
list(SORT sources)
list(SORT scripts)

set(violations "")
set(unresolved "")
set(read 0)
set(tool_arrows 0)

# Holds one arrow from source (line) to the file it names, resolved; verb
# is "includes" or "imports".
macro(judge source line verb included resolved)
  place_of("${resolved}")
  set(to_rank "${place_rank}")
  set(to_host "${place_host}")
  set(to_layer "${place_layer}")
  allowed("${from_rank}" "${from_host}" "${to_rank}" "${to_host}" ok)
  if(NOT ok)
    list(APPEND violations "${source}:${line}: ${verb} ${included}, which is in ${to_layer}: ${resolved}")
  elseif("${source}" MATCHES "^${tool_dir}/" AND "${resolved}" MATCHES "^${tool_dir}/")
    math(EXPR tool_arrows "${tool_arrows} + 1")
    tool_folder_of("${source}" from_folder)
    tool_folder_of("${resolved}" to_folder)
    foreach(folder ${from_folder} ${to_folder})
      if(NOT DEFINED tool_layer_${folder})
        list(APPEND violations "${source}:${line}: ${verb} ${included} (${resolved}), and xbmtool's ${folder}/ has no layer in this check: give it one")
      endif()
    endforeach()
    if(DEFINED tool_layer_${from_folder} AND DEFINED tool_layer_${to_folder}
        AND tool_layer_${to_folder} GREATER tool_layer_${from_folder})
      list(APPEND violations "${source}:${line}: ${verb} ${included}, which is in xbmtool's ${to_folder}/, above its ${from_folder}/: ${resolved}")
    endif()
  endif()
endmacro()

foreach(source IN LISTS sources)
  place_of("${source}")
  if(place_rank STREQUAL "")
    message(FATAL_ERROR "${source}: ${place_layer}")
  endif()
  set(from_rank "${place_rank}")
  set(from_host "${place_host}")
  get_filename_component(source_dir "${source}" DIRECTORY)
  set(dirs "${source_dir}")
  if(NOT from_host STREQUAL "")
    list(APPEND dirs hosts/${from_host})
  endif()
  # A test may use any test folder's helpers, so those come before the
  # hosts' folders for a test and after them for the rest.
  if(from_rank EQUAL 4)
    if(NOT place_test_dir STREQUAL "")
      list(APPEND dirs ${place_test_dir})
    endif()
    list(APPEND dirs tests/support ${shared_roots} ${test_roots} ${host_roots})
  else()
    list(APPEND dirs ${shared_roots} ${host_roots} ${test_roots})
  endif()

  # The whole file, a line a list element, so that each include has its
  # line number; the characters a CMake list treats specially are masked.
  file(READ ${TOP}/${source} text)
  if(NOT text MATCHES "#[ \t]*include[ \t]*\"")
    continue()
  endif()
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    math(EXPR read "${read} + 1")
    resolve("${included}" "${dirs}")
    if(resolved_path STREQUAL "")
      list(APPEND unresolved "${source}:${number}: includes \"${included}\", found under none of the include folders")
    else()
      judge("${source}" ${number} includes "\"${included}\"" "${resolved_path}")
    endif()
  endforeach()
endforeach()

# import ... from '...', export ... from '...', import '...', import('...'),
# and the closing line of an import over several lines.
set(js_read 0)
foreach(source IN LISTS scripts)
  place_of("${source}")
  if(place_rank STREQUAL "")
    message(FATAL_ERROR "${source}: ${place_layer}")
  endif()
  set(from_rank "${place_rank}")
  set(from_host "${place_host}")
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(READ ${TOP}/${source} text)
  if(NOT text MATCHES "(import|from)")
    continue()
  endif()
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(specifier "")
    if(line MATCHES "^[ \t]*(import|export)[^'\"]*[ \t]from[ \t]*['\"]([^'\"]+)['\"]")
      set(specifier "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]*}[^'\"]*[ \t]from[ \t]*['\"]([^'\"]+)['\"]")
      set(specifier "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*import[ \t]*['\"]([^'\"]+)['\"]")
      set(specifier "${CMAKE_MATCH_1}")
    elseif(line MATCHES "(^|[^A-Za-z0-9_$.])import[ \t]*\\([ \t]*['\"]([^'\"]+)['\"][ \t]*\\)")
      set(specifier "${CMAKE_MATCH_2}")
    endif()
    if(specifier STREQUAL "")
      continue()
    endif()
    math(EXPR js_read "${js_read} + 1")
    # A package by name ('xbmflt', 'node:fs') is whatever is installed.
    if(NOT specifier MATCHES "^\\.\\.?/")
      continue()
    endif()
    resolve("${specifier}" "${source_dir}")
    # A path found nowhere beside the file is resolved elsewhere: code that
    # a test hands to the page runs with the page's address as its base.
    if(NOT resolved_path STREQUAL "")
      judge("${source}" ${number} imports "'${specifier}'" "${resolved_path}")
    endif()
  endforeach()
endforeach()

list(LENGTH sources source_count)
list(LENGTH scripts script_count)
if(read LESS FLOOR)
  message(FATAL_ERROR "read only ${read} includes in ${source_count} files under ${TOP}, fewer than ${FLOOR}")
endif()
if(js_read LESS JS_FLOOR)
  message(FATAL_ERROR "read only ${js_read} imports in ${script_count} scripts under ${TOP}, fewer than ${JS_FLOOR}")
endif()
if(tool_arrows LESS TOOL_FLOOR)
  message(FATAL_ERROR "read only ${tool_arrows} includes between xbmtool's own files, fewer than ${TOOL_FLOOR}")
endif()
set(summary "${read} includes in ${source_count} files, ${js_read} imports in ${script_count} scripts, ${tool_arrows} of them between xbmtool's own files")
list(APPEND violations ${unresolved})
if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n" listed)
  message("${listed}")
  message(FATAL_ERROR "${count} includes break the layers (${summary})")
endif()
message(STATUS "${summary}; none breaks the layers")
