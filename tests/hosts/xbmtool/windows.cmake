# SPDX-License-Identifier: MIT
# xbmtool.exe end to end under Wine: the tests whose fixtures the Windows
# build can make (PGM and PPM for encode's tone rules, hot spots and
# --lenient among them), with a runner over CreateProcessW, and the
# Windows rules for OUT, standard streams, names and Ctrl-C.
#
# Not built for Windows, and why:
# - decode, encode, batch, output-rules, input-rules and pipes tests: their
#   PNG fixtures are made and read with libpng, absent from the Windows
#   build, and most of their cases are POSIX's own (permissions and owners
#   through setpriv, FIFOs, tmpfs, hard and symbolic links in sticky
#   folders, /dev/stdout);
# - interrupts: SIGTERM, SIGHUP, SIGPIPE and ignored signals, which Windows
#   has not (Ctrl-C is tested by .ci/jobs/72-windows.sh, which sends
#   SIGINT to the wine process);
# - show through a terminal: a pty;
# - the installed-package, manual page, completion, needed-library and
#   system-call tests: ELF, pkg-config, man and bash.
message(STATUS "tests/hosts/xbmtool on Windows: info, info --format, diagnosis, encode of PGM and PPM and the Windows rules run under Wine; "
  "the decode/encode/batch/output/input/pipes/interrupts/terminal tests are not built (libpng fixtures, "
  "setpriv, FIFOs, tmpfs, symbolic links, /proc, POSIX signals, ptys); see tests/hosts/xbmtool/windows.cmake")
add_executable(xbmtool_tests
  windows_test_main.cpp
  tool_runner.cpp
  win32_tool_process.cpp
  info_and_errors_test.cpp
  info_format_test.cpp
  diagnosis_test.cpp
  grey_pictures.cpp
  greyscale_test.cpp
  hot_spot_test.cpp
  lenient_test.cpp
  windows_rules_test.cpp)
target_link_libraries(xbmtool_tests PRIVATE scratchfolder GTest::gtest)
target_link_options(xbmtool_tests PRIVATE -static)
target_compile_definitions(xbmtool_tests PRIVATE
  XBMTOOL_BUILT_TOOL="$<TARGET_FILE:xbmtool>"
  XBMTOOL_BUILT_MODULE="$<TARGET_FILE:xbmflt>"
  XBMTOOL_INSTALLED_TOOL=""
  XBMTOOL_INSTALLED_MODULE=""
  XBMTOOL_KERNEL_LIBRARY="$<TARGET_FILE:hostkernel>"
  XBMTOOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  XBMTOOL_EXPECTED_VERSION="${PROJECT_VERSION}")
add_dependencies(xbmtool_tests xbmtool xbmflt)

# Stand-ins for the module that refuse every file, at fltInfo or at fltLoad.
foreach(stage info load)
  add_library(xbmtool_refuses_at_${stage} MODULE refusing_module.cpp)
  target_include_directories(xbmtool_refuses_at_${stage} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_options(xbmtool_refuses_at_${stage} PRIVATE -static)
  add_dependencies(xbmtool_tests xbmtool_refuses_at_${stage})
endforeach()
target_compile_definitions(xbmtool_refuses_at_load PRIVATE XBMTOOL_REFUSE_AT_LOAD)
target_compile_definitions(xbmtool_tests PRIVATE
  XBMTOOL_REFUSES_AT_INFO="$<TARGET_FILE:xbmtool_refuses_at_info>"
  XBMTOOL_REFUSES_AT_LOAD="$<TARGET_FILE:xbmtool_refuses_at_load>")
gtest_discover_tests(xbmtool_tests TEST_PREFIX "tool.built." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)

# The tool imports the system's DLLs, the C runtime and the kernel DLL
# alone: nothing of MinGW's to ship beside it.
add_test(NAME tool.windows_imports
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:xbmtool> -DOBJDUMP=${CMAKE_OBJDUMP} -DEXPORTS=
    -DIMPORTS=$<TARGET_FILE_NAME:hostkernel>
    "-DMAY_IMPORT=shell32.dll$<SEMICOLON>ole32.dll$<SEMICOLON>oleaut32.dll$<SEMICOLON>windowscodecs.dll$<SEMICOLON>advapi32.dll$<SEMICOLON>user32.dll"
    -P ${PROJECT_SOURCE_DIR}/tests/kernel/windows_dlls/dll_tables.cmake)
