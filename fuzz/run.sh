#!/usr/bin/env bash
# Runs every libFuzzer binary <build>/fuzz/<name>_fuzz for the given seconds on its corpus
# fuzz/corpus/<name>/, where it keeps the new inputs it finds; crashes go to <build>/fuzz/artifacts/.
# Usage: fuzz/run.sh <build dir> <seconds per target> [extra libFuzzer flags...]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)  # absolute: a target may change the current directory
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
# Leaks that system libraries keep for the whole process are not findings (same list as the tests).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
found=0
status=0
for bin in "$build"/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  found=1
  name=$(basename "$bin" _fuzz)
  corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name: ${seconds}s on $corpus"
  "$bin" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$@" || status=$?
done
if [ "$found" = 0 ]; then
  echo "no *_fuzz binary in $build/fuzz" >&2
  exit 1
fi
exit "$status"
