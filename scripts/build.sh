#!/usr/bin/env bash
# Configures and builds everything (the installer, the simulated IDE, the tools and the tests) from
# the same source twice: for 32-bit Windows into ${KVCL_BUILD32_DIR:-build32}, then for 64-bit
# Windows into ${KVCL_BUILD_DIR:-build}, under the project's root. The 32-bit tree is built on any
# machine; where this one runs 32-bit programs, the 64-bit tree's simulated IDE tools are the
# 32-bit tree's, as the real IDE's are 32-bit programs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
build32=${KVCL_BUILD32_DIR:-${build}32}
if "$root/tools/wine/runs-32bit" wine >/dev/null; then
  runs32=ON
  tools32=$build32
else
  runs32=OFF
  tools32=""
fi

cmake -S "$root" -B "$build32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKVCL_TESTS_RUN_HERE=$runs32 >/dev/null
cmake --build "$build32" -j "$(nproc)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKVCL_IDE_TOOLS_FROM="$tools32" >/dev/null
cmake --build "$build" -j "$(nproc)"
