# SPDX-License-Identifier: MIT
# Installs BUILD_DIR into STAGING, then renames STAGING to PREFIX, and checks
# that every installed piece is where a user looks for it. With EXISTING,
# PREFIX is an installation made otherwise (a system's packages): nothing is
# installed or removed, only checked.
if(NOT EXISTING)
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
endif()

# A system's packages carry the licence as their copyright files, and
# compress the manual page.
set(licence ${DOCDIR}/LICENSE)
set(manual ${MANDIR}/man1/xbmtool.1)
if(EXISTING)
  set(licence "")
  if(EXISTS ${PREFIX}/${manual}.gz)
    string(APPEND manual .gz)
  endif()
endif()
foreach(path
    ${BINDIR}/xbmtool
    ${MODULEDIR}/libxbmflt.so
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
    ${manual}
    ${COMPLETIONDIR}/xbmtool
    ${licence})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# The tool and the module find their libraries relative to themselves,
# never in the build tree.
foreach(binary ${BINDIR}/xbmtool ${MODULEDIR}/libxbmflt.so)
  file(READ_ELF ${PREFIX}/${binary} RPATH rpath RUNPATH runpath)
  if(NOT "${rpath}${runpath}" MATCHES "^\\$ORIGIN")
    message(FATAL_ERROR "${binary} has run path '${rpath}${runpath}', not one relative to $ORIGIN")
  endif()
endforeach()
if(EXISTING)
  message(STATUS "checked the installation in ${PREFIX}")
else()
  message(STATUS "installed into ${PREFIX}")
endif()
