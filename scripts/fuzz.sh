#!/usr/bin/env bash
# Runs each fuzz target for N minutes (default 5) on its corpus under the sanitizers; new inputs
# go to build-asan/fuzz-findings/<target>, crashes to build-asan/fuzz-findings/<target>-crashes.
# Usage: scripts/fuzz.sh [minutes] [target ...]   (targets: reply plist push form titles)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-5}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reply plist push form titles)
asan=${CORVANTA_ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$asan/build.ninja" ]; then
  cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANTA_SANITIZE=ON
fi
cmake --build "$asan" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  findings="$asan/fuzz-findings/$target"
  mkdir -p "$findings" "$findings-crashes"
  echo "== fuzz_$target for $minutes minute(s)"
  "$asan/bin/fuzz_$target" -max_total_time=$((minutes * 60)) -rss_limit_mb=4096 -timeout=20 \
    -artifact_prefix="$findings-crashes/" "$findings" "fuzz/corpus/$target" || status=1
done
exit $status
