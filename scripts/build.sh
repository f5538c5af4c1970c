#!/usr/bin/env bash
# Configures and builds everything (the installer, the simulated IDE, the tools and the tests)
# into the build folder, ${KVCL_BUILD_DIR:-build} under the project's root.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
