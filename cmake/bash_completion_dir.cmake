# SPDX-License-Identifier: MIT
# XBM_BASH_COMPLETION_DIR: where xbmtool's bash completion is installed,
# relative to the prefix. bash-completion loads a command's completion by
# name from bash-completion/completions in each of the system's data
# folders (XDG_DATA_DIRS, by default /usr/local/share and /usr/share); its
# pkg-config file says where that folder is under a data folder, and is
# asked with the data folder set to this installation's, so that nothing is
# ever installed outside the prefix.
include_guard(GLOBAL)

set(xbm_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=completionsdir
      --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
      --define-variable=datadir=${CMAKE_INSTALL_FULL_DATADIR}
      bash-completion
    RESULT_VARIABLE xbm_pc_result
    OUTPUT_VARIABLE xbm_pc_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(xbm_pc_result EQUAL 0 AND IS_ABSOLUTE "${xbm_pc_dir}")
    file(RELATIVE_PATH xbm_pc_relative ${CMAKE_INSTALL_PREFIX} ${xbm_pc_dir})
    if(NOT xbm_pc_relative MATCHES "^\\.\\./" AND NOT xbm_pc_relative STREQUAL "")
      set(xbm_completion_dir ${xbm_pc_relative})
    endif()
  endif()
endif()
set(XBM_BASH_COMPLETION_DIR ${xbm_completion_dir} CACHE PATH
  "Folder for xbmtool's bash completion, relative to the install prefix")
