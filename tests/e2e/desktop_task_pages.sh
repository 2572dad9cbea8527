#!/usr/bin/env bash
# The today page of the real desktop program with a workspace of 2,000 tasks (a quarter of
# them recurring), on a virtual display with a window manager and a session bus: the page
# shows, scrolls, and completing a task writes workspace-v2.json. The page is read and
# pressed through the accessibility bus; screenshots go to test-artifacts/desktop/.
#   desktop_task_pages.sh PROGRAM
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

screenshot() { xwd -root -silent | convert xwd:- "$artifacts/$1.png"; }

openbox --sm-disable >/dev/null 2>&1 &
sleep 0.5

mkdir -p "$data"
node "$here/largeWorkspace.mjs" "$workspace"
before=$(sha256sum <"$workspace")

setsid "$program" >"$work/program.log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --name '^Vellacor$' 2>/dev/null | head -n1) || true
  [[ -n "$window" ]] && break
  sleep 0.5
done
[[ -n "$window" ]] || fail "no window within 60 s"

# 1. The today page shows its list, its search field and the day agenda.
/usr/bin/python3 "$here/page_probe.py" vellacor 90 "Search title, note, or category" "Day agenda" ||
  fail "the today page did not show"
screenshot today-large-top

# 2. The list scrolls under the wheel.
xdotool windowactivate --sync "$window" mousemove --window "$window" 500 500
for _ in $(seq 15); do xdotool click 5; done
sleep 1
screenshot today-large-scrolled
cmp -s "$artifacts/today-large-top.png" "$artifacts/today-large-scrolled.png" &&
  fail "the page did not scroll"
[[ "$(sha256sum <"$workspace")" == "$before" ]] || fail "showing the page changed the file"

# 3. Completing a task writes the workspace.
pressed=$(/usr/bin/python3 "$here/page_press.py" vellacor 30 "Complete: ") || fail "no task to complete"
title=${pressed#Complete: }
echo "completed: $title"
for _ in $(seq 100); do
  [[ "$(sha256sum <"$workspace")" != "$before" ]] && break
  sleep 0.1
done
node -e '
  const [file, title] = process.argv.slice(1);
  const pad = (n) => String(n).padStart(2, "0");
  const now = new Date();
  const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  const tasks = JSON.parse(require("fs").readFileSync(file, "utf8")).accounts.guest.tasks;
  const task = tasks.find((entry) => entry.title === title);
  if (tasks.length !== 2000 || !task?.completedDates.includes(today)) process.exit(1);
' "$workspace" "$title" || fail "the completion of $title was not stored"
echo "the today page of 2,000 tasks showed and scrolled, and a completion was stored"
