#!/usr/bin/env bash
# Builds Corvanta and runs every test through CTest; then builds it again with AddressSanitizer
# and UndefinedBehaviorSanitizer (clang, build-asan) and runs every test and a replay of every
# fuzz corpus there. CORVANTA_SKIP_SANITIZERS=1 leaves the second build out.
set -euo pipefail
cd "$(dirname "$0")/.."

# The budget: the whole command, both halves, within 45 minutes on two cores from a fresh clone
# (docs/ARCHITECTURE.md, "The test budget"). Each half's wall and CPU time is printed at the end,
# also when a half fails.
clock_ticks=$(getconf CLK_TCK)
cpu_ticks() { # this shell's and its finished children's user+sys time, in clock ticks
  local stat
  read -r -a stat </proc/$$/stat
  echo $((stat[13] + stat[14] + stat[15] + stat[16]))
}
halves=()
half_name=""
start_half() {
  half_name=$1
  half_wall=$(date +%s)
  half_cpu=$(cpu_ticks)
}
end_half() {
  [ -n "$half_name" ] || return 0
  local wall=$(($(date +%s) - half_wall)) cpu=$((($(cpu_ticks) - half_cpu) / clock_ticks))
  halves+=("$(printf '%-28s wall %3dm%02ds   CPU %4dm%02ds%s' "$half_name" $((wall / 60)) $((wall % 60)) \
    $((cpu / 60)) $((cpu % 60)) "${1:-}")")
  half_name=""
}
report_halves() {
  local status=$?
  end_half " (stopped: exit status $status)"
  echo
  echo "test command on $(nproc) cores (budget: 45 minutes on two cores, both halves):"
  printf '  %s\n' "${halves[@]}"
}
trap report_halves EXIT

start_half "normal build and tests"
bash scripts/setup.sh
build=${CORVANTA_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
end_half

[ "${CORVANTA_SKIP_SANITIZERS:-0}" = 1 ] && exit 0
start_half "sanitizer build and tests"
# The sanitizer build builds what the tests need (target sanitizer_checks: every test binary,
# the programs they start, and the fuzz targets, whose corpora are replayed once as tests) and
# runs every test there; the benchmarks and the galleries are not built there. The player's
# tests run too: libmpv and FFmpeg are not instrumented, our side of the player is. Leak reports
# are off: Qt, fontconfig and OpenSSL keep allocations for the process's lifetime on purpose.
asan=${CORVANTA_ASAN_BUILD_DIR:-build-asan}
if [ ! -f "$asan/build.ninja" ]; then
  cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANTA_SANITIZE=ON
fi
cmake --build "$asan" -j "$(nproc)" --target sanitizer_checks
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$asan" --output-on-failure -j "$(nproc)" --timeout 900
end_half
