# SPDX-License-Identifier: MIT
# pkg-config writes a space or a non-ASCII letter of a path with a backslash
# before it. A Makefile's shell reads those back, but `$(pkg-config ...)` on
# a command line passes the backslashes to the compiler, and a variable put
# in a C string keeps them too: such a prefix is for find_package.
# Sets <var> to why pkg-config cannot carry PREFIX's paths, or to "".
function(xbm_pkg_config_cannot_carry var pc_path)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_path} pkg-config --cflags --libs xbmflt
    RESULT_VARIABLE result OUTPUT_VARIABLE flags ERROR_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(why "")
  if(result EQUAL 0 AND flags MATCHES [[\\]])
    set(why "pkg-config escapes characters of the path ${pc_path} (a space or a non-ASCII letter) with a backslash, which a shell's $(pkg-config ...) passes on to the compiler; find_package is the way for such a prefix")
  endif()
  set(${var} "${why}" PARENT_SCOPE)
endfunction()
