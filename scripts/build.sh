#!/usr/bin/env bash
# build.sh [DIR] [SANITIZER]: configures and builds into DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
sanitize=${2:-}
# The benchmarks are built (and so checked) by the plain build only.
bench=ON
if [ -n "$sanitize" ]; then bench=OFF; fi
cmake -S . -B "$dir" -DVELDRIFT_SANITIZE="$sanitize" -DVELDRIFT_BENCH="$bench" >/dev/null
cmake --build "$dir" -j"$(nproc)"
