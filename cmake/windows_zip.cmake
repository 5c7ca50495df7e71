# SPDX-License-Identifier: MIT
# The Windows zip: what `cmake --install` puts in a prefix (cmake/install.cmake
# and xbmtool's own rules: the programs and DLLs in bin, the import library
# and the CMake package in lib, the headers in include), with LICENSE and
# README.txt at the top, packed by CPack's ZIP generator into
# xbmflt-VERSION-win64.zip, which unpacks into a folder of the same name.
# scripts/build-windows-zip.sh makes it.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
  ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "XBM filter module, host kernel library and xbmtool")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
# Every file the install rules name, whatever component it is in.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Only the packed files: no build folder's CMake files, no source package.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
