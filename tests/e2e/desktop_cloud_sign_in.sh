#!/usr/bin/env bash
# Password sign-in through the page of the real program, against the local backend, in a
# private session (desktop_session.sh) with a gnome-keyring daemon: after a restart the user
# is still signed in, the session is the keyring item (service "com.vellacor.desktop",
# account "auth-session"), and no file in the data folder holds its refresh token.
#   desktop_cloud_sign_in.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"

page() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }
focus() { /usr/bin/python3 "$here/page_focus.py" vellacor 60 "$@"; }

# The keyring: a login keyring created and unlocked with a test password, on the private bus.
printf 'vellacor-test' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$work/keyring.env" 2>"$work/keyring.log" &
session_pids+=($!)
for _ in $(seq 100); do [[ -s "$work/keyring.env" ]] && break; sleep 0.1; done
set -a
source "$work/keyring.env"
set +a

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

open_settings() {
  start_program VELLACOR_BACKEND_URL="$url" VELLACOR_BACKEND_ANON_KEY="$key" "$program"
  wait_for_window
  page "Main navigation" >/dev/null || fail "the frame did not render"
  xdotool windowactivate --sync "$window" key ctrl+8
}

open_settings
focus Email || { screenshot cloud-no-form; fail "no sign-in form"; }
xdotool type --delay 20 "$email"
focus Password || fail "no password field"
xdotool type --delay 20 "$password"
page --press "Sign in" || fail "Sign in could not be pressed"
page "Sign out" >/dev/null || { screenshot cloud-sign-in-failed; fail "not signed in"; }
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"
sleep 3 # the page paints after the accessibility tree has the button
screenshot cloud-signed-in
echo "signed in through the page"

stored=$(secret-tool lookup service com.vellacor.desktop account auth-session) ||
  fail "no session in the keyring"
refresh=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["refresh_token"])' "$stored")
[[ -n "$refresh" ]] || fail "the stored session has no refresh token"
if grep -rlF -- "$refresh" "$data" "$HOME/.config" 2>/dev/null; then
  fail "a file holds the refresh token"
fi
echo "the session is in the keyring only"

stop_program
open_settings
page "Sign out" >/dev/null || { screenshot cloud-not-restored; fail "not signed in after a restart"; }
sleep 3
screenshot cloud-restored
echo "still signed in after a restart"
