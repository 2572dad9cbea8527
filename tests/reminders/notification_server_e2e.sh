#!/usr/bin/env bash
# A due reminder reaches a real notification server: starts a virtual display and a session
# bus, on which the first call starts the dunst notification server, then runs the test
# that needs them.
#   notification_server_e2e.sh <vellacor-tests>
set -euo pipefail
tests=$(realpath "$1")

if [[ -z "${VELLACOR_NOTIFICATION_SERVER:-}" ]]; then
  exec env VELLACOR_NOTIFICATION_SERVER=dunst xvfb-run -a dbus-run-session -- "$0" "$tests"
fi

dunstctl is-paused >/dev/null  # starts the server through the bus and waits for it
"$tests" --gtest_filter='ReminderDesktopNotification.*'
