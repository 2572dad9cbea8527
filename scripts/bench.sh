#!/usr/bin/env bash
# Prints the benchmark figures: medians, and ratios measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [[ -z "${VELLACOR_BENCH_DISPLAY:-}" ]]; then
  # One virtual display and session bus for every window figure.
  log=$(mktemp)
  status=0
  env VELLACOR_BENCH_DISPLAY=1 xvfb-run -a dbus-run-session -- "$0" "$build" 2>"$log" || status=$?
  if ((status)); then cat "$log" >&2; fi
  rm -f "$log"
  exit "$status"
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME=$data XDG_CACHE_HOME=$data/cache

"$build/vellacor-bench-storage"
"$build/vellacor-bench-window" roundtrip
"$build/vellacor-bench-window" save
"$build/vellacor-bench-attachments"
# The recognizer library reports its whole configuration on standard error.
"$build/vellacor-bench-speech" 2>"$data/speech.log" || { cat "$data/speech.log" >&2; exit 1; }

# Start-up: process start to the page's first command, against a bare WebKitGTK window.
startup_ms() {
  local start end
  start=$(date +%s%N)
  end=$("$@" | tail -n 1)
  echo $(((end - start) / 1000))
}
ours=() bare=()
for _ in 1 2 3 4 5 6 7; do
  ours+=("$(startup_ms "$build/vellacor-bench-window" startup)")
  bare+=("$(startup_ms "$build/bare-webview")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
o=$(median "${ours[@]}") b=$(median "${bare[@]}")
awk -v o="$o" -v b="$b" 'BEGIN { printf "start-up to the first command: median %.1f ms, bare WebKitGTK window %.1f ms, ratio %.2f (aim <= 1.2)\n", o / 1000, b / 1000, o / b }'

if compgen -G "bench/*.bench.ts" >/dev/null; then
  npx vitest run --config vitest.bench.config.ts
fi

node bench/first-load-size.mjs dist
node bench/editor-open.mjs dist
node bench/today-render.mjs dist
node bench/calendar-render.mjs dist

npx tsc -p backend/tsconfig.json
node backend/build/bench/backend.bench.js
