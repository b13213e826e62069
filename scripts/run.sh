#!/usr/bin/env bash
# Builds Corvanta, starts the bundled local catalogue service on 127.0.0.1:8080, runs the
# application against it and stops the service when the application quits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${CORVANTA_BUILD_DIR:-build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run it under Xvfb instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x1000x24' bash scripts/run.sh" >&2
  exit 1
fi

port=8080
log=$(mktemp)
"$build/bin/corvanta-catalogue" --port "$port" >"$log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do
  grep -q "listening on" "$log" && break
  kill -0 "$service" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q "listening on" "$log" || { echo "the catalogue service did not start" >&2; cat "$log" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
CORVANTA_SERVICE=${CORVANTA_SERVICE:-http://127.0.0.1:$port} "$build/bin/corvanta" "$@"
