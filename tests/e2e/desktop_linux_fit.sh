#!/usr/bin/env bash
# The real desktop program as a Linux desktop shows it:
#   1. a first start under LANGUAGE=zh_TW shows the page in Traditional Chinese and stores
#      a zh-TW workspace; the window carries the program's icon;
#   2. the sidebar's labels stand out from their background (at least 4.5:1 on the pixels)
#      with the page light or dark and GTK light or dark, in every combination;
#   3. with no tray host on the bus a close minimises the window, which stays on the window
#      manager's list; with one it hides it;
#   4. keep-on-top survives a close and a show;
#   5. the About panel shows the program's icon and carries it as its window icon;
#   6. a second launch on the same session bus says that the program is already running.
# It runs in a private session (desktop_session.sh).
#   desktop_linux_fit.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"

# Starts the program (with the environment given before the command) and waits for its
# window.
start() {
  start_program "$@" "$program"
  wait_for_window
}

# A second launch: the running program shows its window, and the launch ends at once,
# saying why on standard error.
reopen() {
  env "$@" "$program" >/dev/null 2>"$work/reopen.log" || fail "a second launch ended with status $?"
  grep -q "already running on this session bus" "$work/reopen.log" ||
    fail "a second launch did not say why it ended: $(cat "$work/reopen.log")"
}

page_shows() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }

wait_until() {
  local what=$1
  shift
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}

is_above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
is_iconic() { xprop -id "$window" WM_STATE | grep -q 'window state: Iconic'; }
is_unmapped() { xwininfo -id "$window" | grep -q IsUnMapped; }
is_viewable() { xwininfo -id "$window" | grep -q IsViewable; }
# On the window manager's list of windows (a minimised window stays on it, a hidden one
# leaves it).
is_listed() { xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$window")"; }

# Checks the sidebar's labels against their background in a screenshot named NAME. The
# page may still be drawing, so the check is repeated for a while before it fails.
check_contrast() {
  local name=$1 measured=
  eval "$(xdotool getwindowgeometry --shell "$window")"
  for _ in $(seq 30); do
    sleep 1
    xwd -root -silent | convert xwd:- "$artifacts/$name.png"
    # The sidebar's navigation, below the title strip and the greeting.
    measured=$(/usr/bin/python3 "$here/contrast_probe.py" "$artifacts/$name.png" \
      $((X + 12)) $((Y + 200)) 190 260)
    awk -v r="${measured##* }" 'BEGIN { exit !(r >= 4.5) }' && break
  done
  echo "$name: $measured"
  awk -v r="${measured##* }" 'BEGIN { exit !(r >= 4.5) }' || fail "$name: contrast below 4.5:1"
}

# 1. The desktop's language on a first start, where the C library has no such locale.
start LANGUAGE=zh_TW
page_shows "置頂視窗" >/dev/null || fail "the page is not in Traditional Chinese"
icon=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON)
# 0xff0d9488: the teal of its square
[[ "$icon" == *"256, 256, "* && "$icon" == *", 4279080072, "* ]] || fail "the window has no program icon"
echo "the page is in Traditional Chinese and the window carries the program's icon"

# 2a. Page and GTK light.
check_contrast light-on-light

# 3a. No tray host: a close minimises the window, which stays mapped.
wmctrl -i -c "$window"
wait_until "the window was not minimised" is_iconic
is_listed || fail "the window left the window list"
echo "without a tray host a close minimises the window"

# 4. With a tray host a close hides the window; keep-on-top survives the close and a show.
/usr/bin/python3 "$here/tray_host.py" &
session_pids+=($!)
sleep 0.5
reopen
wait_until "the window did not come back" is_viewable
xdotool windowactivate --sync "$window" key Tab key Tab key space
wait_for_workspace '"alwaysOnTop":true' 10
grep -qF '"locale":"zh-TW"' "$workspace" || fail "not a zh-TW workspace: $(cat "$workspace")"
wait_until "the window is not kept on top" is_above
wmctrl -i -c "$window"
wait_until "the window was not hidden" is_unmapped
! is_listed || fail "the hidden window is still on the window list"
echo "with a tray host a close hides the window"
reopen
wait_until "the window did not come back" is_viewable
wait_until "keep-on-top was lost after a close and a show" is_above
echo "keep-on-top survives a close and a show"

# 5. The About panel: the program's icon as its logo and as its window icon.
sizes=$(/usr/bin/python3 "$here/about_probe.py" vellacor 30 "About Vellacor" "關於 Vellacor") ||
  fail "no About panel: $sizes"
grep -qx '[0-9]*x[0-9]*' <<<"$sizes" && ! grep -qx '0x0\|-1x-1' <<<"$sizes" ||
  fail "the About panel shows no logo: $sizes"
about=$(xdotool search --onlyvisible --class vellacor | grep -vx "$window" | head -n 1)
about_icon=$(xprop -id "$about" -notype -f _NET_WM_ICON 32c _NET_WM_ICON)
[[ "$about_icon" == *"256, 256, "* && "$about_icon" == *", 4279080072, "* ]] ||
  fail "the About panel does not carry the program's icon"
xdotool key --window "$about" Escape
echo "the About panel shows the program's icon"
stop_program

# 2b-d. The page's theme both ways on GTK light and dark.
set_theme() { sed -i "s/\"theme\":\"[a-z]*\"/\"theme\":\"$1\"/" "$workspace"; }
set_theme dark
start
check_contrast dark-page-on-light-gtk
stop_program
set_theme light
start GTK_THEME=Adwaita:dark
check_contrast light-page-on-dark-gtk
stop_program
set_theme system
start GTK_THEME=Adwaita:dark
check_contrast dark-on-dark
stop_program
