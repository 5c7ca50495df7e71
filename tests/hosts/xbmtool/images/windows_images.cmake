# SPDX-License-Identifier: MIT
# Windows: the tool's image codecs (PNG through the Windows Imaging
# Component, the own PBM) against the manifest of png/ that the libpng
# reader gave on Linux, and the PNG writer read back; under Wine in CI.
include(${xbmtool_dir}/images/win32_codecs.cmake)
list(TRANSFORM XBMTOOL_WIN32_IMAGE_SOURCES PREPEND ${xbmtool_dir}/)
add_executable(xbmtool_win32_image_tests
  wic_png_test.cpp
  own_pbm_windows_test.cpp
  png_manifest.cpp
  ${XBMTOOL_WIN32_IMAGE_SOURCES}
  ${xbmtool_dir}/images/grey_source.cpp)
target_include_directories(xbmtool_win32_image_tests PRIVATE ${xbmtool_dir} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(xbmtool_win32_image_tests PRIVATE xbmhost
  scratchfolder GTest::gtest ${XBMTOOL_WIN32_IMAGE_LIBRARIES})
target_compile_definitions(xbmtool_win32_image_tests PRIVATE
  XBMTOOL_PNG_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/png")
gtest_discover_tests(xbmtool_win32_image_tests TEST_PREFIX "tool_images.")
