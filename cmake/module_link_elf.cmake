# SPDX-License-Identifier: MIT
# The module on ELF systems: a version script keeps the three entry points
# and hides the rest, -z defs fails the link on a missing symbol rather than
# the host's load, and the module's calls into the kernel library go
# through its GOT without a PLT.
target_compile_options(xbmcore PRIVATE -fno-plt)
set_target_properties(xbmflt PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/xbmflt.map)
target_link_options(xbmflt PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/xbmflt.map
  -Wl,-z,defs
  -Wl,--as-needed)
