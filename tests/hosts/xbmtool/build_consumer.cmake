# SPDX-License-Identifier: MIT
# Builds the C host in SOURCE against the package in PREFIX, with
# find_package(xbmflt) or, with WITH=pkg-config, with pkg-config, and checks
# that it loads the installed module and reads SAMPLE as EXPECTED says.
if(WITH STREQUAL "pkg-config")
  include(${CMAKE_CURRENT_LIST_DIR}/pkg_config_escapes.cmake)
  xbm_skip_where_pkg_config_cannot_carry(${PREFIX}/${LIBDIR}/pkgconfig)
endif()
file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY})
file(READ ${EXPECTED} expected)

function(run_or_fail)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed (${result}): ${command}\n${output}")
  endif()
endfunction()

function(check_host host)
  execute_process(COMMAND ${host} ${SAMPLE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${host} (${result}) printed:\n${output}${errors}\nexpected:\n${expected}")
  endif()
endfunction()

if(NOT WITH STREQUAL "pkg-config")
  run_or_fail(${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY}/cmake -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
  run_or_fail(${CMAKE_COMMAND} --build ${BINARY}/cmake)
  check_host(${BINARY}/cmake/xbm_host)
  return()
endif()

# pkg-config, as a Makefile would use it.
set(pc_env ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig)
foreach(query cflags libs module)
  if(query STREQUAL "module")
    set(args --variable=module)
  else()
    set(args --${query})
  endif()
  execute_process(COMMAND ${pc_env} pkg-config ${args} xbmflt
    RESULT_VARIABLE result OUTPUT_VARIABLE pc_${query} OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${args} xbmflt failed")
  endif()
endforeach()
file(REAL_PATH ${pc_module} module_path)
separate_arguments(cflags UNIX_COMMAND "${pc_cflags}")
separate_arguments(libs UNIX_COMMAND "${pc_libs}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
run_or_fail(${C_COMPILER} ${flags} ${cflags} -Wall -Wextra -Werror
  "-DXBMFLT_MODULE=\"${module_path}\"" "-DXBMFLT_MODULE_TARGET_FILE=\"${module_path}\""
  ${SOURCE}/host.c -o ${BINARY}/pc_host ${libs} -Wl,-rpath,${PREFIX}/${LIBDIR})
check_host(${BINARY}/pc_host)
