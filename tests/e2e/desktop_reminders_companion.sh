#!/usr/bin/env bash
# The real desktop program's reminders, native labels and companion mode, on a virtual
# display with a window manager and a session bus with a tray host and the dunst
# notification server:
#   1. with notifications on, a task starting three minutes from now with a two-minute lead
#      is handed to the reminder store as "<id>:start:<ms>" in reminders-v1.json, and a task
#      due a few seconds from now reaches the notification server with its title within
#      10 seconds of its time while the main window is hidden in the tray;
#   2. the tray and the menu bar speak the workspace's language, Traditional Chinese, and
#      English once the workspace is English;
#   3. with notifications off the owner's list in reminders-v1.json is empty;
#   4. the companion button makes the window 180×210 and kept above; "Open Vellacor" gives
#      it back its 1180×780.
# The times are made from the clock when the workspace is written, so nothing waits for
# more than the few seconds before the due task. It runs in a private session
# (desktop_session.sh).
#   desktop_reminders_companion.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
session_screen=1600x1000x24
source "$here/desktop_session.sh"
mkdir -p "$data"
reminders=$data/reminders-v1.json

/usr/bin/python3 "$here/tray_host.py" &
session_pids+=($!)
# The notification server, started here rather than left to the bus to start on demand.
dunst >/dev/null 2>&1 &
session_pids+=($!)
has_notification_server() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications | grep -q true
}
for _ in $(seq 50); do has_notification_server && break; sleep 0.1; done
has_notification_server || fail "the notification server did not start"
# Every notification handed to the server, with the time it was sent.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$work/notifications.log" 2>&1 &
session_pids+=($!)
sleep 0.5

# Starts the program and waits for its window.
start() {
  start_program "$program"
  wait_for_window
}

wait_until() {
  local what=$1
  shift
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}

page_shows() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@" >/dev/null; }
# Presses the page's button of that accessible name.
press() {
  /usr/bin/python3 - "$here" "$1" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
from page_probe import Atspi, find
for _ in range(120):
    node = find("vellacor", sys.argv[2])
    if node is not None:
        Atspi.Action.do_action(node, 0)
        sys.exit(0)
    time.sleep(0.5)
sys.exit(1)
PY
}

# The labels of the tray item's menu and its title, as the tray host reads them.
tray_item() {
  local path=/org/ayatana/NotificationItem/vellacor_tray name
  for name in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
                --method org.freedesktop.DBus.ListNames | grep -o "':1\.[0-9]*'" | tr -d "'"); do
    if gdbus introspect --session --dest "$name" --object-path "$path" 2>/dev/null |
       grep -q org.kde.StatusNotifierItem; then
      local menu
      menu=$(gdbus call --session --dest "$name" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu |
        grep -o "'/[^']*'" | tr -d "'")
      gdbus call --session --dest "$name" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Title
      gdbus call --session --dest "$name" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
      return 0
    fi
  done
  return 1
}
tray_says() { tray_item 2>/dev/null | grep -qF -- "$1"; }

# Writes the workspace: LOCALE, NOTIFICATIONS (true or false), and two tasks made from the
# clock now: "soon" starts in three minutes with a two-minute lead; "due" starts in two
# minutes and DUE_IN seconds with the same lead, so it is due DUE_IN seconds from now.
write_workspace() {
  node --input-type=module - "$here/browser/storedWorkspace.mjs" "$@" >"$workspace" <<'JS'
const [, , module, locale, notifications, dueIn] = process.argv;
const { storedWorkspace } = await import(module);
const now = Date.now();
const minute = 60_000;
const task = (id, title, start) => ({
  id,
  title,
  note: "",
  category: "",
  priority: 50,
  estimatedMinutes: 25,
  taskType: "schedule",
  taskCategory: "schedule",
  isCompleted: false,
  completedDates: [],
  createdAt: new Date(now - 60 * minute).toISOString(),
  updatedAt: new Date(now - 60 * minute).toISOString(),
  startTime: new Date(start).toISOString(),
  notificationLeadMinutes: 2,
  notificationNotifyAtEnd: false,
});
const soon = Math.floor((now + 3 * minute) / 1000) * 1000;
const due = Math.floor((now + 2 * minute + Number(dueIn) * 1000) / 1000) * 1000;
const tasks = [task("soon", "Call the bank", soon), task("due", "Stretch break", due)];
const workspace = storedWorkspace({ tasks, settings: { locale, notifications: notifications === "true" } });
process.stdout.write(JSON.stringify(workspace));
console.error(JSON.stringify({ soon: soon - 2 * minute, due: due - 2 * minute }));
JS
}

reminder_ids() {
  /usr/bin/python3 -c 'import json,sys; print(" ".join(r["id"] for r in json.load(open(sys.argv[1]))["reminders"]))' \
    "$reminders" 2>/dev/null
}

# 1. Reminders reach the store and the notification server while the window is hidden.
times=$(write_workspace zh-TW true 12 2>&1 >/dev/null)
soon_at=$(sed -E 's/.*"soon":([0-9]+).*/\1/' <<<"$times")
due_at=$(sed -E 's/.*"due":([0-9]+).*/\1/' <<<"$times")
start
wait_until "reminders-v1.json never listed soon:start:$soon_at: $(cat "$reminders" 2>/dev/null)" \
  eval 'reminder_ids | grep -qw "soon:start:$soon_at"'
reminder_ids | grep -qw "due:start:$due_at" || fail "no due:start:$due_at in $(reminder_ids)"
echo "reminders-v1.json lists soon:start:$soon_at and due:start:$due_at"
wmctrl -i -c "$window"
wait_until "the window was not hidden" eval 'xwininfo -id "$window" | grep -q IsUnMapped'
for _ in $(seq 300); do
  grep -qF 'string "Stretch break"' "$work/notifications.log" && break
  sleep 0.1
done
shown=$(awk '/^method call time=/ { split($3, t, "="); time = t[2] }
             /string "Stretch break"/ { print time; exit }' "$work/notifications.log")
[[ -n "$shown" ]] || fail "no notification: $(cat "$work/notifications.log")"
late=$(echo "$shown * 1000 - $due_at" | bc)
echo "the notification arrived $late ms after its time, with the window hidden"
(($(echo "$late > -1000 && $late < 10000" | bc))) || fail "the notification came $late ms after its time"

# 2. The tray and the menu bar in Traditional Chinese.
wait_until "the tray is not in Traditional Chinese: $(tray_item)" tray_says "'開啟 Vellacor'"
tray_says "'完全退出 Vellacor'" || fail "tray: $(tray_item)"
tray_says "Vellacor · 提醒持續運作'" || fail "tray title: $(tray_item)"
xdotool search --name '^Vellacor$' windowmap --sync >/dev/null 2>&1 || true
"$program" >/dev/null 2>&1 || true # a second launch shows the window
page_shows "編輯" "視窗" || fail "the menu bar is not in Traditional Chinese"
echo "tray and menu bar speak Traditional Chinese"
stop_program

# 3. English, with notifications off: the list is emptied.
write_workspace en false 600 2>/dev/null
start
wait_until "the tray is not in English: $(tray_item)" tray_says "'Open Vellacor'"
tray_says "'Quit Vellacor'" && tray_says "Vellacor · Reminders active'" || fail "tray: $(tray_item)"
page_shows "Edit" "Window" || fail "the menu bar is not in English"
echo "tray and menu bar speak English"
wait_until "reminders were left: $(reminder_ids)" eval '[[ -z "$(reminder_ids)" ]]'
echo "with notifications off the reminder list is empty"

# 4. Companion mode and back.
size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }
is_above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
[[ "$(size)" == 1180x780 ]] || fail "the window starts at $(size)"
press "Dorvo companion" || fail "no companion button"
wait_until "the companion window is $(size)" eval '[[ "$(size)" == 180x210 ]]'
wait_until "the companion window is not kept above" is_above
page_shows "Open Vellacor" || fail "no companion view"
screenshot companion
echo "the companion window is 180x210 and kept above"
press "Open Vellacor"
wait_until "the window came back at $(size)" eval '[[ "$(size)" == 1180x780 ]]'
wait_until "the window is still kept above" eval '! is_above'
echo "Open Vellacor gave the window back its 1180x780"
