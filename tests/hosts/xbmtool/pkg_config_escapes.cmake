# SPDX-License-Identifier: MIT
# pkg-config writes a space or a non-ASCII letter of a path with a backslash
# before it. A Makefile's shell reads those back, but `$(pkg-config ...)` on
# a command line passes the backslashes to the compiler, and a variable put
# in a C string keeps them too: such a prefix is for find_package.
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

# Ends the calling script, as a skipped test, where pkg-config cannot carry
# the paths of the package whose .pc file is in pc_path. A macro, so that
# its return() leaves the caller.
macro(xbm_skip_where_pkg_config_cannot_carry pc_path)
  xbm_pkg_config_cannot_carry(xbm_pkg_config_why "${pc_path}")
  if(xbm_pkg_config_why)
    message(STATUS "Skipped: ${xbm_pkg_config_why}")
    return()
  endif()
endmacro()
