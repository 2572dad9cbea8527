#!/usr/bin/env bash
# Starts the built desktop program. Without a display it runs under a virtual one, and
# without a session bus (the tray, notifications, the keyring and the single-instance check
# live on it) it gets a private one for its lifetime. A run without a display gets a private
# bus too, since no desktop is there to ask for a keyring's password, and every private bus
# gets a keyring of its own (with-keyring.sh), so that the sign-in can be stored.
#   run.sh [--private-bus] [PROGRAM [ARGUMENT...]]
# --private-bus: a private bus and keyring even beside a session bus (a second device).
set -euo pipefail
cd "$(dirname "$0")/.."
private_bus=
if [[ "${1:-}" == --private-bus ]]; then
  private_bus=yes
  shift
fi
program=("${@:-build/vellacor}")
user_bus=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running Vellacor under xvfb-run (a virtual display you cannot see)," \
    "on a private session bus with a keyring of its own."
  program=(xvfb-run -a "${program[@]}")
  private_bus=yes
elif [[ -z "$private_bus" && -z "${DBUS_SESSION_BUS_ADDRESS:-}" && ! -S "$user_bus" ]]; then
  echo "No session bus found: starting a private one for Vellacor, with a keyring of its own."
  private_bus=yes
fi
if [[ -n "$private_bus" ]]; then
  program=(dbus-run-session -- scripts/with-keyring.sh "${program[@]}")
fi
exec "${program[@]}"
