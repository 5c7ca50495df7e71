# SPDX-License-Identifier: MIT
# PNG and PBM on Windows, where neither libpng nor libnetpbm is to be had:
# PNG through the Windows Imaging Component, PBM, PGM and PPM by the tool's
# own readers and writer. For hosts/xbmtool/CMakeLists.txt, on Windows in
# place of the libpng and libnetpbm files (png_*, pbm_*, pnm_*, netpbm_*,
# lazy_*); paths are relative to hosts/xbmtool. image_limits.cpp, which every reader needs, is not here.
set(XBMTOOL_WIN32_IMAGE_SOURCES
  images/own_netpbm_text.cpp
  images/own_pbm_source.cpp
  images/own_pnm_source.cpp
  images/own_pbm_sink.cpp
  images/own_pbm_formats.cpp
  images/png_header.cpp
  images/sample_rows.cpp
  images/win32_wic.cpp
  images/win32_png_source.cpp
  images/win32_png_sink.cpp)
# The codec component, COM, and the GUIDs of both.
set(XBMTOOL_WIN32_IMAGE_LIBRARIES windowscodecs ole32 uuid)
