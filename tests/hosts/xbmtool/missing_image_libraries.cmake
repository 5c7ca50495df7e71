# SPDX-License-Identifier: MIT
# Runs ABSENT, an xbmtool whose libpng and libnetpbm sonames exist nowhere,
# beside TOOL, the real one: what needs neither library works as with TOOL,
# and each PNG or PBM command fails with one line, naming the file and the
# library it could not load, leaving no output and no temporary file behind.
# HOLLOW's libraries load but lack their functions: the tool ends at the
# first it calls, and still leaves no temporary file behind.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_status)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} ${input}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(JOIN " " command ${ARGN})
  if(NOT result STREQUAL expected_status)
    message(FATAL_ERROR "${command}: exit status ${result}, expected ${expected_status}\n${output}${errors}")
  endif()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

function(expect_left_alone out)
  file(GLOB entries RELATIVE ${WORK} ${WORK}/* ${WORK}/.*)
  list(SORT entries)
  if(NOT entries STREQUAL "${inputs}")
    message(FATAL_ERROR "after the failure on ${out} the folder holds '${entries}', not '${inputs}'")
  endif()
endfunction()

# The inputs, made by the real tool.
run(0 ${TOOL} --module ${MODULE} decode ${SAMPLE} ${WORK}/expected.pbm)
run(0 ${TOOL} --module ${MODULE} decode ${SAMPLE} ${WORK}/image.png)
file(WRITE ${WORK}/grey.pgm "P2\n2 1\n255\n0 255\n")
set(inputs expected.pbm grey.pgm image.png)

# Without the libraries: XBM in, XBM facts and PBM out.
run(0 ${ABSENT} --version)
run(0 ${ABSENT} --module ${MODULE} info ${SAMPLE})
run(0 ${ABSENT} --module ${MODULE} decode ${SAMPLE} ${WORK}/decoded.pbm)
file(READ ${WORK}/expected.pbm expected HEX)
file(READ ${WORK}/decoded.pbm decoded HEX)
if(NOT decoded STREQUAL expected)
  message(FATAL_ERROR "decode without the image libraries wrote another PBM than the tool")
endif()
file(REMOVE ${WORK}/decoded.pbm)

# The load failure is the command's one failure line, for the PNG written or
# the file read.
set(png_reason "cannot load libxbmtool-absent-png\\.so\\.0, needed for PNG images: [^\n]+ \\(FLT_ERR_OPEN, -10\\)")
set(netpbm_reason "cannot load libxbmtool-absent-netpbm\\.so\\.0, needed to read PBM, PGM and PPM images: [^\n]+ \\(FLT_ERR_OPEN, -10\\)")
foreach(case
    "decode;${SAMPLE};out.png;xbmtool: out\\.png: ${png_reason}"
    "encode;image.png;out.xbm;xbmtool: image\\.png: ${png_reason}"
    "encode;expected.pbm;out.xbm;xbmtool: expected\\.pbm: ${netpbm_reason}"
    "encode;grey.pgm;out.xbm;xbmtool: grey\\.pgm: ${netpbm_reason}")
  list(GET case 0 command)
  list(GET case 1 in)
  list(GET case 2 out)
  list(GET case 3 line)
  run(1 ${ABSENT} --module ${MODULE} ${command} ${in} ${out})
  if(NOT errors MATCHES "^${line}\n$")
    message(FATAL_ERROR "${command} ${in} ${out}: stderr is not the one line naming the missing library:\n${errors}")
  endif()
  expect_left_alone(${out})
endforeach()

# The libraries there but hollow; standard input is copied to TMPDIR first.
file(MAKE_DIRECTORY ${WORK}/tmp)
list(APPEND inputs tmp)
set(ENV{TMPDIR} ${WORK}/tmp)
set(hollow_reason "[^\n]*/libxbmtool-hollow\\.so has no function [a-z_]+, needed (for PNG images|to read PBM, PGM and PPM images)")
foreach(case
    "decode;${SAMPLE};out.png"
    "decode;-;out.png"
    "encode;image.png;out.xbm"
    "encode;expected.pbm;out.xbm"
    "encode;grey.pgm;out.xbm")
  list(GET case 0 command)
  list(GET case 1 in)
  list(GET case 2 out)
  set(input "")
  if(in STREQUAL "-")
    set(input INPUT_FILE ${SAMPLE})
  endif()
  run(1 ${HOLLOW} --module ${MODULE} ${command} ${in} ${out})
  if(NOT errors MATCHES "^xbmtool: ${hollow_reason}\n$")
    message(FATAL_ERROR "${command} ${in} ${out} with hollow libraries: stderr is not the one line naming the missing function:\n${errors}")
  endif()
  expect_left_alone(${out})
  file(GLOB left RELATIVE ${WORK}/tmp ${WORK}/tmp/* ${WORK}/tmp/.*)
  if(left)
    message(FATAL_ERROR "${command} ${in} ${out} with hollow libraries left '${left}' in TMPDIR")
  endif()
endforeach()
