#!/usr/bin/env bash
# Sync runs of the real program against the local backend, in a private session
# (desktop_session.sh) with a gnome-keyring daemon: signed in through the page, a task made in
# the page reaches the backend's `tasks` table within a few seconds, and a row changed on the
# backend shows in the page after the window gains the focus again.
#   desktop_cloud_sync.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"

source "$here/desktop_cloud_session.sh"

start_cloud_program
sign_in_through_page cloud-sync-sign-in
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"

sign_in_through_api
rows() {
  curl -sf "$url/rest/v1/tasks?select=id,title&deleted_at=is.null" \
    -H "apikey: $key" -H "Authorization: Bearer $token"
}

# 1. A task made in the page reaches the backend (the edit starts a run 500 ms later).
title="Water the ferns"
xdotool windowactivate --sync "$window" key ctrl+1
xdotool windowactivate --sync "$window" key ctrl+n
focus Title || { screenshot cloud-sync-no-editor; fail "no task editor"; }
xdotool type --delay 20 "$title"
page --press "Save Task" || fail "Save Task could not be pressed"
saved=$(date +%s%N)
found=""
for _ in $(seq 100); do
  if rows | grep -qF "\"$title\""; then found=1; break; fi
  sleep 0.1
done
[[ -n "$found" ]] || { screenshot cloud-sync-not-uploaded; fail "the task did not reach the backend"; }
echo "the task reached the backend $(( ($(date +%s%N) - saved) / 1000000 )) ms after saving"

# 2. A row changed on the backend shows in the page once the window gains the focus again.
# The task has no day: it is listed under "Unscheduled".
page --press "Unscheduled" || fail "Unscheduled could not be pressed"
page "$title" >/dev/null || { screenshot cloud-sync-no-row; fail "the task is not listed"; }
id=$(rows | T="$title" python3 -c 'import json,sys,os; print(next(r["id"] for r in json.load(sys.stdin) if r["title"] == os.environ["T"]))')
renamed="Water the ferns and the palm"
curl -sf -X PATCH "$url/rest/v1/tasks?id=eq.$id" -H "apikey: $key" -H "Authorization: Bearer $token" \
  -H "Content-Type: application/json" \
  -d "{\"title\":\"$renamed\",\"updated_at\":\"$(date -u -d '+1 minute' +%Y-%m-%dT%H:%M:%S.000Z)\"}" \
  >/dev/null || fail "the backend refused the change"
# Automatic runs keep five seconds apart; the edit above started the last one.
sleep 6
xmessage -name elsewhere "elsewhere" &
other=$!
session_pids+=("$other")
other_window=""
for _ in $(seq 50); do
  other_window=$(xdotool search --classname elsewhere 2>/dev/null | head -n1) && [[ -n "$other_window" ]] && break
  sleep 0.1
done
[[ -n "$other_window" ]] || fail "no second window"
xdotool windowactivate --sync "$other_window"
kill "$other"
xdotool windowactivate --sync "$window"
focused=$(date +%s%N)
page "$renamed" >/dev/null || { screenshot cloud-sync-not-pulled; fail "the backend's change did not reach the page"; }
echo "the change showed $(( ($(date +%s%N) - focused) / 1000000 )) ms after the window took the focus"
