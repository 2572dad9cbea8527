#!/usr/bin/env bash
# Starts the built desktop program; without a display it runs under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/vellacor}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running Vellacor under xvfb-run (a virtual display you cannot see)."
  exec xvfb-run -a "$program"
fi
exec "$program"
