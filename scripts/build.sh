#!/usr/bin/env bash
# build.sh [DIR] [SANITIZER]: configures and builds into DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
sanitize=${2:-}
cmake -S . -B "$dir" -DVELDRIFT_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir" -j"$(nproc)"
