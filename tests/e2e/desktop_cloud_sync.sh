#!/usr/bin/env bash
# Sync runs of the real program against the local backend, in a private session
# (desktop_session.sh) with a gnome-keyring daemon: signed in through the page, a task made in
# the page reaches the backend's `tasks` table within a few seconds.
#   desktop_cloud_sync.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"

page() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }
focus() { /usr/bin/python3 "$here/page_focus.py" vellacor 60 "$@"; }

# The keyring: a login keyring created and unlocked with a test password, on the private bus.
eval "$(printf 'vellacor-test' | gnome-keyring-daemon --unlock --components=secrets)"
if [[ -n "${GNOME_KEYRING_PID:-}" ]]; then session_pids+=("$GNOME_KEYRING_PID"); fi

# The local backend, ended with the session.
(cd "$root" && node_modules/.bin/tsc -p backend/tsconfig.json)
mkfifo "$work/backend.in"
node "$root/backend/build/src/main.js" --json --exit-on-stdin-end <"$work/backend.in" \
  >"$work/backend.json" 2>"$work/backend.log" &
session_pids+=($!)
exec 4>"$work/backend.in"
for _ in $(seq 1200); do [[ -s "$work/backend.json" ]] && break; sleep 0.1; done
[[ -s "$work/backend.json" ]] || fail "the backend did not start: $(cat "$work/backend.log")"
url=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["url"])' "$work/backend.json")
key=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["anonKey"])' "$work/backend.json")

email=ada@example.test
password="correct horse battery"
curl -sf -X POST "$url/auth/v1/signup" -H "apikey: $key" -H "Content-Type: application/json" \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}" >/dev/null || fail "no account"

mkdir -p "$(dirname "$workspace")"
cat >"$workspace" <<'JSON'
{"version":2,"owner":"guest","timer":null,
 "accounts":{"guest":{"tasks":[],"deleted":{},"chats":[],"moodEntries":[]}},
 "settings":{"locale":"en","theme":"light","cloudSyncEnabled":true,"aiConsent":false,
  "notifications":false,"alwaysOnTop":false,
  "assistantPermissions":{"add":false,"edit":false,"complete":false,"delete":false,"confirm":true}}}
JSON

start_program VELLACOR_BACKEND_URL="$url" VELLACOR_BACKEND_ANON_KEY="$key" "$program"
wait_for_window
page "Main navigation" >/dev/null || fail "the frame did not render"
xdotool windowactivate --sync "$window" key ctrl+8
focus Email || { screenshot cloud-sync-no-form; fail "no sign-in form"; }
xdotool type --delay 20 "$email"
focus Password || fail "no password field"
xdotool type --delay 20 "$password"
page --press "Sign in" || fail "Sign in could not be pressed"
page "Sign out" >/dev/null || { screenshot cloud-sync-sign-in-failed; fail "not signed in"; }
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"

token=$(curl -sf -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" \
  -H "Content-Type: application/json" -d "{\"email\":\"$email\",\"password\":\"$password\"}" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])') || fail "no token"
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
