#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: a
# normal build, AddressSanitizer with UndefinedBehaviorSanitizer, and
# ThreadSanitizer. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for config in "build:" "build-asan:address" "build-tsan:thread"; do
  dir=${config%%:*}
  sanitize=${config#*:}
  echo "== ${dir} ${sanitize:-plain}"
  scripts/build.sh "$dir" "$sanitize"
  (cd "$dir" && ctest --output-on-failure -j2 --timeout 600)
done
echo "All tests passed."
