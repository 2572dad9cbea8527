#!/usr/bin/env bash
# The settings page in the real program, in a private session (desktop_session.sh): the
# login-item switch writes the autostart entry and removes it again, and the JSON export
# goes through the save chooser into the chosen file.
#   desktop_settings.sh BIN_DIR
# BIN_DIR holds vellacor and atspi-probe; the page is read and pressed over the
# accessibility bus (page_probe.py).
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"

page() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }
login_switch="Open Vellacor when you log in"
entry=$HOME/.config/autostart/com.vellacor.desktop.desktop

wait_for_path() {
  local test=$1 target=$2
  for _ in $(seq 100); do
    test "$test" "$target" && return 0
    sleep 0.1
  done
  return 1
}

mkdir -p "$(dirname "$workspace")"
cat >"$workspace" <<'JSON'
{"version":2,"owner":"guest","timer":null,
 "accounts":{"guest":{"tasks":[{"id":"plants","title":"Water plants","note":"","category":"",
  "priority":50,"estimatedMinutes":30,"taskType":"schedule","taskCategory":"","isCompleted":false,
  "completedDates":[],"createdAt":"2025-01-01T00:00:00.000Z","updatedAt":"2025-01-01T00:00:00.000Z"}],
  "deleted":{},"chats":[],"moodEntries":[]}},
 "settings":{"locale":"en","theme":"light","cloudSyncEnabled":true,"aiConsent":false,
  "notifications":false,"alwaysOnTop":false,
  "assistantPermissions":{"add":false,"edit":false,"complete":false,"delete":false,"confirm":true}}}
JSON

start_program "$bin/vellacor"
window=$(main_window) || fail "no window"
page "Main navigation" >/dev/null || fail "the frame did not render"
xdotool windowactivate --sync "$window" key ctrl+8
page "$login_switch" >/dev/null || fail "no login switch on the settings page"
[[ ! -e "$entry" ]] || fail "an autostart entry before the switch was pressed"

page --press "$login_switch" || fail "the login switch could not be pressed"
wait_for_path -f "$entry" || fail "the switch wrote no autostart entry"
grep -q '^Exec=".*/vellacor" --vellacor-login-item$' "$entry" || fail "entry: $(cat "$entry")"
echo "the switch wrote $entry"
screenshot settings-login-on

page --press "$login_switch" || fail "the login switch could not be pressed again"
for _ in $(seq 100); do [[ -e "$entry" ]] || break; sleep 0.1; done
[[ ! -e "$entry" ]] || fail "the switch left the autostart entry"
echo "the switch removed the entry again"

target=$work/exports/Vellacor-export.json
mkdir -p "$work/exports"
page --press JSON || fail "the JSON button could not be pressed"
"$bin/atspi-probe" vellacor save "$target" || { screenshot settings-chooser; fail "no save chooser"; }
wait_for_path -s "$target" || fail "the export was not written"
grep -q '"Water plants"' "$target" || fail "exported: $(head -c 300 "$target")"
echo "the JSON export was saved to $target"
