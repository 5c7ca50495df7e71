# SPDX-License-Identifier: MIT
# Builds hosts/example/host.c against the package in PREFIX with the README's own
# pkg-config line, taken from README.md as written, then runs the program
# with no LD_LIBRARY_PATH: it must load SAMPLE, print it as EXPECTED says,
# and save it again, byte for byte, under SAMPLE's name. With ADD_RUN_PATH
# (a .pc file made for a system library folder, which gives no run path,
# moved into PREFIX) the line gets a run path to PREFIX's library folder.
# Where pkg-config cannot carry PREFIX's path the test skips, as the README
# sends such a prefix to find_package.
include(${CMAKE_CURRENT_LIST_DIR}/pkg_config_escapes.cmake)
xbm_skip_where_pkg_config_cannot_carry(${PREFIX}/${LIBDIR}/pkgconfig)

file(STRINGS ${SOURCE_DIR}/README.md readme_lines REGEX "^(    )?cc hosts/example/host\\.c ")
list(LENGTH readme_lines count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "README.md should show one 'cc hosts/example/host.c ...' line, not ${count}")
endif()
string(STRIP "${readme_lines}" build_line)
# The run path reaches the shell as a variable, whatever its characters.
if(ADD_RUN_PATH)
  string(APPEND build_line [[ "-Wl,-rpath,$XBM_RUN_PATH"]])
endif()
if(FLAGS)
  # A sanitized module loads only into a sanitized host.
  string(REGEX REPLACE "^cc " "cc ${FLAGS} " build_line "${build_line}")
endif()

file(REMOVE_RECURSE ${BINARY})
file(MAKE_DIRECTORY ${BINARY}/hosts/example ${BINARY}/saved)
# host.c and the per-system headers it includes.
file(COPY ${SOURCE_DIR}/hosts/example/ DESTINATION ${BINARY}/hosts/example FILES_MATCHING PATTERN "*.c" PATTERN "*.h")
set(pc_path ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH PKG_CONFIG_PATH=${pc_path}
    XBM_RUN_PATH=${PREFIX}/${LIBDIR} sh -c "${build_line}"
  WORKING_DIRECTORY ${BINARY}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "PKG_CONFIG_PATH=${pc_path} ${build_line} failed (${result}):\n${output}")
endif()

# The module the host finds in its folder beside the kernel library is the
# one pkg-config names.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --variable=module xbmflt
  RESULT_VARIABLE result OUTPUT_VARIABLE pc_module OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${pc_module}" pc_module)
file(REAL_PATH ${PREFIX}/${MODULEDIR}/libxbmflt.so installed_module)
if(NOT result EQUAL 0 OR NOT pc_module STREQUAL installed_module)
  message(FATAL_ERROR "pkg-config names the module '${pc_module}', not ${installed_module}")
endif()

get_filename_component(sample_name ${SAMPLE} NAME)
set(saved ${BINARY}/saved/${sample_name})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${BINARY}/host ${SAMPLE} ${saved}
  RESULT_VARIABLE result OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
file(READ ${EXPECTED} expected)
if(NOT result EQUAL 0 OR NOT printed STREQUAL expected)
  message(FATAL_ERROR "host ${SAMPLE} ${saved} (${result}) printed:\n${printed}${errors}\nexpected:\n${expected}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SAMPLE} ${saved} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the host saved ${saved}, which differs from ${SAMPLE}")
endif()
message(STATUS "built with: ${build_line}; loaded and saved ${sample_name}")
