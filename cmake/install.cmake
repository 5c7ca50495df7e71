# SPDX-License-Identifier: MIT
# What `cmake --install` puts in the prefix: the loadable module, the host
# kernel library, the C-clean headers a host includes, a CMake package, a
# pkg-config file and the licence. xbmtool installs itself, its manual page
# and its completion from hosts/xbmtool.
include(CMakePackageConfigHelpers)

set(XBMFLT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/xbmflt)
set(XBMFLT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/xbmflt)
# The module is a plug-in, opened by path and never linked: it has no soname,
# and so lives in a folder of its own below the library folder rather than
# among the shared libraries the dynamic linker and ldconfig look through.
# On Windows the DLLs are programs' files, in bin, and hosts look for the
# module beside the kernel DLL.
set(XBMFLT_MODULE_SUBDIR xbmflt)
if(WIN32)
  set(XBMFLT_INSTALL_MODULEDIR ${CMAKE_INSTALL_BINDIR})
  set(XBMFLT_PC_MODULE_DIR "\${prefix}/${CMAKE_INSTALL_BINDIR}")
else()
  set(XBMFLT_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/${XBMFLT_MODULE_SUBDIR})
  set(XBMFLT_PC_MODULE_DIR "\${libdir}/${XBMFLT_MODULE_SUBDIR}")
endif()
set(XBMFLT_MODULE_FILE_NAME lib${PROJECT_NAME}${CMAKE_SHARED_MODULE_SUFFIX})

# The headers alone, for hosts that bring their own kernel services; they
# include each other as "host/host_kernel.h" and so on, from this folder.
add_library(xbmflt_headers INTERFACE)
target_include_directories(xbmflt_headers INTERFACE
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/src>
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${XBMFLT_INSTALL_INCLUDEDIR}>)
# A host loads the module with dlopen.
target_link_libraries(xbmflt_headers INTERFACE ${CMAKE_DL_LIBS})
set_target_properties(xbmflt_headers PROPERTIES EXPORT_NAME headers)
add_library(xbmflt::headers ALIAS xbmflt_headers)

set_target_properties(hostkernel PROPERTIES EXPORT_NAME hostkernel)
add_library(xbmflt::hostkernel ALIAS hostkernel)
# The module finds the kernel library it imports one folder up, wherever the
# prefix ends up.
set_target_properties(xbmflt PROPERTIES
  EXPORT_NAME module
  INSTALL_RPATH "$ORIGIN/..")

install(TARGETS hostkernel xbmflt_headers
  EXPORT xbmfltTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS xbmflt
  EXPORT xbmfltTargets
  LIBRARY DESTINATION ${XBMFLT_INSTALL_MODULEDIR})

foreach(header
    common/xbm_status.h
    host/host_kernel.h
    host/host_platform_api.h
    host/host_records.h
    entry/flt_entry.h)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES src/${header} DESTINATION ${XBMFLT_INSTALL_INCLUDEDIR}/${folder})
endforeach()
install(FILES kernel/host_palettes.h kernel/host_write_buffering.h
  DESTINATION ${XBMFLT_INSTALL_INCLUDEDIR}/kernel)
# On Windows the licence sits at the top of the folder, where people look.
if(WIN32)
  install(FILES LICENSE DESTINATION .)
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

install(EXPORT xbmfltTargets
  NAMESPACE xbmflt::
  DESTINATION ${XBMFLT_INSTALL_CMAKEDIR})

set(XBMFLT_MODULE_INSTALL_PATH ${XBMFLT_INSTALL_MODULEDIR}/${XBMFLT_MODULE_FILE_NAME})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/xbmfltConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/xbmfltConfig.cmake
  INSTALL_DESTINATION ${XBMFLT_INSTALL_CMAKEDIR}
  PATH_VARS XBMFLT_MODULE_INSTALL_PATH)
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/xbmfltConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/xbmfltConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/xbmfltConfigVersion.cmake
  DESTINATION ${XBMFLT_INSTALL_CMAKEDIR})

# pkg-config: paths relative to the .pc file, so that a moved prefix works.
file(RELATIVE_PATH XBMFLT_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" XBMFLT_PC_TO_PREFIX "${XBMFLT_PC_TO_PREFIX}")
set(XBMFLT_PC_DL_LIBS "")
foreach(lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND XBMFLT_PC_DL_LIBS " -l${lib}")
endforeach()
# A host finds the kernel library through a run path to the library folder,
# unless that is one of the system's own (/usr/lib/TRIPLE, for a
# distribution's package): the dynamic linker searches those anyway, and a
# run path there would only override local policy. Windows has no run
# paths: a program finds the DLL beside itself or on PATH.
set(XBMFLT_PC_RPATH " -Wl,-rpath,\${libdir}")
if(WIN32 OR CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
  set(XBMFLT_PC_RPATH "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/xbmflt.pc.in ${CMAKE_CURRENT_BINARY_DIR}/xbmflt.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/xbmflt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
