#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Linux on IBM Z, a big-endian machine: the cross build and its tests under qemu-s390x.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exec "$top/scripts/test-linux-cross.sh" s390x
