#!/usr/bin/env bash
# The today page of the real desktop program with a workspace of 2,000 tasks (a quarter of
# them recurring), in a private session (desktop_session.sh): the page shows, scrolls, and
# completing a task writes workspace-v2.json. The page is read and pressed through the
# accessibility bus.
#   desktop_task_pages.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"

mkdir -p "$data"
node "$here/largeWorkspace.mjs" "$workspace"
before=$(sha256sum <"$workspace")

start_program "$program"
wait_for_window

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
