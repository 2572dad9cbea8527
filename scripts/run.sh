#!/usr/bin/env bash
# Starts the built desktop program. Without a display it runs under a virtual one, and
# without a session bus (the tray, notifications and the single-instance check live on
# it) it gets a private one for its lifetime.
set -euo pipefail
cd "$(dirname "$0")/.."
program=("${1:-build/vellacor}")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running Vellacor under xvfb-run (a virtual display you cannot see)."
  program=(xvfb-run -a "${program[@]}")
fi
user_bus=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && ! -S "$user_bus" ]]; then
  echo "No session bus found: starting a private one for Vellacor."
  program=(dbus-run-session -- "${program[@]}")
fi
exec "${program[@]}"
