#!/usr/bin/env bash
# A diary photo added while signed out survives a restart: the test program starts twice
# on one data folder (tests/e2e/diary_photo_e2e.cpp), each time in its own X server.
#   diary_photo_e2e.sh PROGRAM HARNESS_FOLDER
set -euo pipefail
program=$1
harness=$2
home=$(mktemp -d /tmp/vellacor-diary-e2e-XXXXXX)
# A web process that is still ending may write its shader cache while the folder goes.
trap 'rm -rf "$home" 2>/dev/null || (sleep 1; rm -rf "$home") || true' EXIT
for start in first second; do
  echo "$start start"
  xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$program" "$harness" "$home"
done
