#!/usr/bin/env bash
# A private desktop session for one desktop test, sourced by the test scripts: a session
# bus, a virtual display with a window manager, and HOME and the XDG folders in a
# temporary folder. Everything started here is stopped when the script exits. A script may
# set `session_screen` (default 1280x800x24) before sourcing this. Screenshots go to
# test-artifacts/desktop/.
set -euo pipefail

work=$(mktemp -d)
session_pids=()
program_pid=
window=
artifacts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/test-artifacts/desktop
mkdir -p "$artifacts"

# Stops the program started last, with every process it started.
stop_program() {
  [[ -n "$program_pid" ]] || return 0
  kill -- -"$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

end_session() {
  local status=$?
  stop_program
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill "${session_pids[i]}" 2>/dev/null || true
  done
  for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if ((status != 0)) && [[ -f "$work/program.log" ]]; then
    echo "--- program output"; cat "$work/program.log"
  fi
  rm -rf "$work"
  exit "$status"
}
trap end_session EXIT

export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES GTK_THEME
export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 "${session_screen:-1280x800x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
session_pids+=($!)
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

# Started with the display in its environment, for the services it starts on demand.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
session_pids+=($!)
for _ in $(seq 50); do [[ -s "$work/bus" ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

openbox --sm-disable >/dev/null 2>&1 &
session_pids+=($!)
sleep 0.5

data=$XDG_DATA_HOME/com.vellacor.desktop
workspace=$data/workspace-v2.json

# Starts a program of the session in the background (with the environment given before
# the command, as `env` takes it), in a process group of its own so that stopping it also
# ends its web processes; its output goes to program.log.
start_program() {
  setsid env "$@" >"$work/program.log" 2>&1 &
  program_pid=$!
}

# Waits until the page has written a workspace holding TEXT.
wait_for_workspace() {
  local text=$1 seconds=${2:-60}
  for _ in $(seq $((seconds * 10))); do
    if [[ -f "$workspace" ]] && grep -qF -- "$text" "$workspace"; then return 0; fi
    kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early"; return 1; }
    sleep 0.1
  done
  echo "the page never wrote $text; workspace: $(cat "$workspace" 2>/dev/null)"
  return 1
}

# The X window of the visible main window. A search can end in an X error when another
# window goes away while it looks, so it is repeated rather than left to wait on its own.
main_window() {
  local window
  for _ in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --name '^Vellacor$' 2>/dev/null | head -n1) || true
    if [[ -n "$window" ]]; then
      echo "$window"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Sets `window` to the visible main window, waiting for it.
wait_for_window() { window=$(main_window) || fail "no window within 60 s"; }

# Saves the screen as <name>.png once the main window (when one is known) shows more than
# one colour: a window whose page has not painted yet is a flat rectangle.
screenshot() {
  local file="$artifacts/$1.png" spread
  for _ in $(seq 1 50); do
    xwd -root -silent | convert xwd:- "$file"
    [[ -n "${window:-}" ]] || return 0
    spread=$(xwd -id "$window" -silent | convert xwd:- -format '%[fx:standard_deviation]' info:) || spread=0
    awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' && return 0
    sleep 0.2
  done
  fail "the window was still blank for the screenshot $1"
}

fail() {
  echo "FAIL: $*"
  exit 1
}
