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
# It runs in a private session (desktop_session.sh); the page is read through the
# accessibility bus (page_probe.py).
#   desktop_smoke.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"

# Starts the program and waits for its window.
start() {
  start_program "$program"
  wait_for_window
}

# Waits until the page shows an element of that name; prints its role and pressed state.
page_shows() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }

press_keep_on_top() { xdotool windowactivate --sync "$window" key Tab key Tab key space; }

# 1. A first start shows the frame and writes nothing.
start
shown=$(page_shows "Keep on top" "Main navigation") || fail "the frame did not render"
echo "$shown"
grep -q $'^Keep on top\ttoggle button\t-$' <<<"$shown" || fail "unexpected keep-on-top button"
[[ ! -e "$workspace" ]] || fail "start-up wrote $(cat "$workspace")"
screenshot frame

# 2. A change made with the keyboard is stored.
press_keep_on_top
wait_for_workspace '"alwaysOnTop":true' 10
echo "stored: $(cat "$workspace")"
stop_program

# 3. The change survives a restart.
start
page_shows "Keep on top" | grep -q $'\tpressed$' || fail "the button is not pressed after a restart"
for _ in $(seq 50); do
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not kept on top"
press_keep_on_top
wait_for_workspace '"alwaysOnTop":false' 10
echo "after a restart the window was kept on top, and the change back was stored"
stop_program

# 4. A damaged file shows the boot error screen and keeps its bytes.
printf '{"version":2,"owner":' >"$workspace"
before=$(sha256sum <"$workspace")
start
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
start
page_shows "Couldn’t read your saved data." "Reopen" || fail "no boot error screen for a deep file"
sleep 2
[[ "$(sha256sum <"$workspace")" == "$before" ]] || fail "the deep file was changed"
echo "the deeply nested workspace showed the boot error screen and kept its bytes"
