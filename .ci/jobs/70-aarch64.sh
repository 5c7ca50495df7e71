#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Linux on 64-bit ARM: the cross build and its tests under qemu-aarch64.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exec "$top/scripts/test-linux-cross.sh" aarch64
