# SPDX-License-Identifier: MIT
# What xbmtool installs beside itself: its manual page and its bash
# completion (installed under the command's name, as bash-completion wants).
include(${CMAKE_CURRENT_LIST_DIR}/bash_completion_dir.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/man/xbmtool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/xbmtool.bash
  DESTINATION ${XBM_BASH_COMPLETION_DIR}
  RENAME xbmtool)
