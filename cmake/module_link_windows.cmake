# SPDX-License-Identifier: MIT
# The module as a Windows DLL: the .def file exports the three entry points
# by name (MinGW would export every symbol if none were named), an entry
# point that does nothing, and the compiler's own runtime linked in, so that
# the DLL imports the kernel DLL, the C runtime and Windows only (checked by
# tests/kernel/windows_dlls).
target_sources(xbmflt PRIVATE
  ${PROJECT_SOURCE_DIR}/cmake/xbmflt.def
  ${PROJECT_SOURCE_DIR}/src/entry/win32_dll_main.cpp)
target_compile_options(xbmflt PRIVATE -fno-exceptions -fno-rtti)
target_link_options(xbmflt PRIVATE -static-libgcc -static-libstdc++)
