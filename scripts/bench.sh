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
awk -v o="$o" -v b="$b" 'BEGIN { printf "start-up to the first command: median %.1f ms, bare WebKitGTK window %.1f ms, ratio %.2f (aim <= 1.15)\n", o / 1000, b / 1000, o / b }'

# From process start to today's list painted with a stored workspace of 2,000 tasks (500
# recurring), and the resident memory of the program's processes at that moment, against a
# bare WebKitGTK window painting a static page. Runs alternate, so load affects both alike.
large=$data/large
mkdir -p "$large/com.vellacor.desktop"
node tests/e2e/largeWorkspace.mjs "$large/com.vellacor.desktop/workspace-v2.json"
paint_run() {
  local start end kib
  start=$(date +%s%N)
  { read -r end && read -r kib; } < <(env XDG_DATA_HOME="$large" XDG_CACHE_HOME="$large/cache" "$@")
  echo "$(((end - start) / 1000)) $kib"
}
ours_ms=() bare_ms=() ours_kib=() bare_kib=()
for _ in 1 2 3 4 5 6 7; do
  read -r time kib < <(paint_run "$build/vellacor-bench-window" today)
  ours_ms+=("$time") ours_kib+=("$kib")
  read -r time kib < <(paint_run "$build/bare-webview" paint)
  bare_ms+=("$time") bare_kib+=("$kib")
done
o=$(median "${ours_ms[@]}") b=$(median "${bare_ms[@]}")
awk -v o="$o" -v b="$b" 'BEGIN { printf "start to the today list painted (2,000 tasks, 500 recurring, real window): median %.1f ms, bare WebKitGTK window painting a static page %.1f ms, ratio %.2f (aim <= 1.3)\n", o / 1000, b / 1000, o / b }'
o=$(median "${ours_kib[@]}") b=$(median "${bare_kib[@]}")
awk -v o="$o" -v b="$b" 'BEGIN { printf "resident memory with the today list painted (program and web view processes): median %.1f MiB, bare WebKitGTK window %.1f MiB, ratio %.2f (aim <= 1.3)\n", o / 1024, b / 1024, o / b }'

# The sync figures run against the backend stand-in, so it is built first.
npx tsc -p backend/tsconfig.json
if compgen -G "bench/*.bench.ts" >/dev/null; then
  npx vitest run --config vitest.bench.config.ts
fi

node bench/first-load-size.mjs dist
node bench/editor-open.mjs dist
node bench/today-render.mjs dist
node bench/calendar-render.mjs dist

node backend/build/bench/backend.bench.js
