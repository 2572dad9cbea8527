#!/usr/bin/env bash
# The real desktop program on a virtual display with a window manager, a session bus and a
# data folder of its own:
#   1. the application frame renders, and start-up writes nothing;
#   2. the keep-on-top button, pressed with the keyboard, writes workspace-v2.json;
#   3. after the program is ended and started again the window is kept on top and the
#      button shows it pressed; pressing it again stores the change back;
#   4. with a damaged workspace-v2.json the boot error screen shows and the file keeps its
#      bytes;
#   5. so it does with a workspace-v2.json nested 100,000 levels deep.
# The page is read through the accessibility bus (page_probe.py); screenshots go to
# test-artifacts/desktop/.
#   desktop_smoke.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${1:-}" != --inside ]]; then
  program=$1
  # The session runs in a process group of its own, so ending the group ends the virtual
  # display, the session bus, the window manager and the program together.
  setsid dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$program" &
  session=$!
  trap 'kill -- -"$session" 2>/dev/null || true' EXIT
  wait "$session"
  exit
fi

program=$2
work=$(mktemp -d)
artifacts=$here/../../test-artifacts/desktop
mkdir -p "$artifacts"
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
data=$XDG_DATA_HOME/com.vellacor.desktop
workspace=$data/workspace-v2.json
pid=

fail() {
  echo "FAIL: $*"
  [[ -f "$work/program.log" ]] && { echo "--- program output"; cat "$work/program.log"; }
  exit 1
}

stop_program() {
  [[ -n "$pid" ]] || return 0
  kill -- -"$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap 'stop_program; rm -rf "$work"' EXIT

openbox --sm-disable >/dev/null 2>&1 &
sleep 0.5

# Starts the program in a process group of its own and waits for its window.
start_program() {
  setsid "$program" >"$work/program.log" 2>&1 &
  pid=$!
  # A search can end in an X error when another window goes away while it looks, so it
  # is repeated rather than left to wait on its own.
  window=
  for _ in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --name '^Vellacor$' 2>/dev/null | head -n1) || true
    [[ -n "$window" ]] && break
    sleep 0.5
  done
  [[ -n "$window" ]] || fail "no window within 60 s"
}

# Waits until the page shows an element of that name; prints its role and pressed state.
page_shows() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }

press_keep_on_top() { xdotool windowactivate --sync "$window" key Tab key Tab key space; }

wait_for_workspace() {
  for _ in $(seq 100); do
    grep -qF -- "$1" "$workspace" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the workspace never held $1: $(cat "$workspace" 2>/dev/null)"
}

screenshot() { xwd -root -silent | convert xwd:- "$artifacts/$1.png"; }

# 1. A first start shows the frame and writes nothing.
start_program
shown=$(page_shows "Keep on top" "Main navigation") || fail "the frame did not render"
echo "$shown"
grep -q $'^Keep on top\ttoggle button\t-$' <<<"$shown" || fail "unexpected keep-on-top button"
[[ ! -e "$workspace" ]] || fail "start-up wrote $(cat "$workspace")"
screenshot frame

# 2. A change made with the keyboard is stored.
press_keep_on_top
wait_for_workspace '"alwaysOnTop":true'
echo "stored: $(cat "$workspace")"
stop_program

# 3. The change survives a restart.
start_program
page_shows "Keep on top" | grep -q $'\tpressed$' || fail "the button is not pressed after a restart"
for _ in $(seq 50); do
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not kept on top"
press_keep_on_top
wait_for_workspace '"alwaysOnTop":false'
echo "after a restart the window was kept on top, and the change back was stored"
stop_program

# 4. A damaged file shows the boot error screen and keeps its bytes.
printf '{"version":2,"owner":' >"$workspace"
before=$(sha256sum <"$workspace")
start_program
page_shows "Couldn’t read your saved data." "Reopen" || fail "no boot error screen"
screenshot boot-error
sleep 2
[[ "$(sha256sum <"$workspace")" == "$before" ]] || fail "the damaged file was changed"
[[ ! -e "$data/workspace-v2.pending" ]] || fail "a staging file was written"
echo "the damaged workspace showed the boot error screen and kept its bytes"
stop_program

# 5. A file nested far deeper than any document is refused as damaged: the boot error
#    screen again, never a crash, and the file keeps its bytes.
deep=$(printf '%*s' 100000 '')
printf '{"version":2,"deep":%s%s}' "${deep// /[}" "${deep// /]}" >"$workspace"
before=$(sha256sum <"$workspace")
start_program
page_shows "Couldn’t read your saved data." "Reopen" || fail "no boot error screen for a deep file"
sleep 2
[[ "$(sha256sum <"$workspace")" == "$before" ]] || fail "the deep file was changed"
echo "the deeply nested workspace showed the boot error screen and kept its bytes"
