# SPDX-License-Identifier: MIT
# Installs BUILD_DIR into STAGING, then renames STAGING to PREFIX, and checks
# that every installed piece is where a user looks for it.
file(REMOVE_RECURSE ${STAGING} ${PREFIX})
set(config_args "")
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGING} ${config_args}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
file(RENAME ${STAGING} ${PREFIX})

foreach(path
    ${BINDIR}/xbmtool
    ${LIBDIR}/libxbmflt.so
    ${LIBDIR}/libhostkernel.so
    ${INCLUDEDIR}/xbmflt/common/xbm_status.h
    ${INCLUDEDIR}/xbmflt/host/host_kernel.h
    ${INCLUDEDIR}/xbmflt/host/host_platform_api.h
    ${INCLUDEDIR}/xbmflt/host/host_records.h
    ${INCLUDEDIR}/xbmflt/entry/flt_entry.h
    ${INCLUDEDIR}/xbmflt/kernel/host_palettes.h
    ${INCLUDEDIR}/xbmflt/kernel/host_write_buffering.h
    ${LIBDIR}/cmake/xbmflt/xbmfltConfig.cmake
    ${LIBDIR}/cmake/xbmflt/xbmfltConfigVersion.cmake
    ${LIBDIR}/pkgconfig/xbmflt.pc
    ${MANDIR}/man1/xbmtool.1
    ${COMPLETIONDIR}/xbmtool
    ${DOCDIR}/LICENSE)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# The tool and the module find their libraries relative to themselves,
# never in the build tree.
foreach(binary ${BINDIR}/xbmtool ${LIBDIR}/libxbmflt.so)
  file(READ_ELF ${PREFIX}/${binary} RPATH rpath RUNPATH runpath)
  if(NOT "${rpath}${runpath}" MATCHES "^\\$ORIGIN")
    message(FATAL_ERROR "${binary} has run path '${rpath}${runpath}', not one relative to $ORIGIN")
  endif()
endforeach()
message(STATUS "installed into ${PREFIX}")
