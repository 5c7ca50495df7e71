# SPDX-License-Identifier: MIT
# Renders the installed manual page PAGE (or PAGE.gz) as `groff -ww -z` and
# `man -l` do, with every groff warning on, and fails on any warning. Then
# checks that the page names every command and option that TOOL's --help
# lists.
foreach(program groff man)
  find_program(${program}_path ${program})
  if(NOT ${program}_path)
    message(FATAL_ERROR "${program} not found: install groff-base and man-db (scripts/deps/tests.txt)")
  endif()
endforeach()
# A system's packages install the page compressed, as PAGE.gz: groff reads
# it decompressed into WORK.
if(NOT EXISTS ${PAGE} AND EXISTS ${PAGE}.gz)
  get_filename_component(page_name ${PAGE} NAME)
  file(MAKE_DIRECTORY ${WORK})
  execute_process(COMMAND gzip -dc ${PAGE}.gz OUTPUT_FILE ${WORK}/${page_name} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip -dc ${PAGE}.gz failed (${result})")
  endif()
  set(PAGE ${WORK}/${page_name})
endif()
if(NOT EXISTS ${PAGE})
  message(FATAL_ERROR "no manual page at ${PAGE}")
endif()

execute_process(COMMAND ${groff_path} -ww -z -man ${PAGE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT "${output}${warnings}" STREQUAL "")
  message(FATAL_ERROR "groff -ww -z -man ${PAGE} (${result}):\n${output}${warnings}")
endif()

# man formats for the terminal it finds: plain ASCII and UTF-8 both.
foreach(locale C C.UTF-8)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=80 MANPAGER=cat PAGER=cat
      ${man_path} --warnings=w -l ${PAGE}
    RESULT_VARIABLE result OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${PAGE} in ${locale} (${result}):\n${warnings}")
  endif()
  if(NOT rendered MATCHES "xbmtool - read, write and show XBM")
    message(FATAL_ERROR "man -l ${PAGE} in ${locale} rendered no NAME line:\n${rendered}")
  endif()
endforeach()

# The page must keep up with the tool: every option and command of --help.
execute_process(COMMAND ${TOOL} --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed (${result})")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
# The commands block runs from its heading to the first blank line.
string(FIND "${help}" "Commands:\n" commands_at)
set(commands_block "")
if(NOT commands_at EQUAL -1)
  math(EXPR commands_at "${commands_at} + 10")
  string(SUBSTRING "${help}" ${commands_at} -1 commands_block)
  string(FIND "${commands_block}" "\n\n" block_end)
  if(NOT block_end EQUAL -1)
    string(SUBSTRING "${commands_block}" 0 ${block_end} commands_block)
  endif()
endif()
string(REGEX MATCHALL "\n  [a-z]+ " commands "\n${commands_block}")
if(options STREQUAL "" OR commands STREQUAL "")
  message(FATAL_ERROR "found no options or no commands in --help:\n${help}")
endif()
list(REMOVE_DUPLICATES options)
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  # Each command has its own entry under COMMANDS.
  if(NOT rendered MATCHES "\n       ${command} ")
    message(FATAL_ERROR "the manual page has no entry for the command '${command}' of --help")
  endif()
endforeach()
foreach(option IN LISTS options)
  string(FIND "${rendered}" "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page never names the option '${option}' of --help")
  endif()
endforeach()
list(LENGTH commands command_count)
list(LENGTH options option_count)
message(STATUS "${PAGE}: no warnings; ${command_count} commands and ${option_count} options of --help described")
