#!/usr/bin/env bash
# The cloud side of a desktop test, sourced after desktop_session.sh: a gnome-keyring daemon
# with an unlocked login keyring, the local backend (ended with the session), one account on
# it, a guest workspace with cloud sync on, and the page's sign-in. Sets url, key, email and
# password; the backend can be stopped and started again on the same port and data. A test
# may set before sourcing this:
#   page_locale        the page's language, en (the default) or zh-TW
#   backend_compiled   1 when it compiled the backend itself (to start something of it first);
#                      the backend gets the test's environment (VELLACOR_AI_* and the like)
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

[[ -n "${backend_compiled:-}" ]] || (cd "$root" && node_modules/.bin/tsc -p backend/tsconfig.json)
mkfifo "$work/backend.in"
# The database may run as another user (under root), who must be able to pass through.
chmod 711 "$work"
# Starts the backend on its data folder (kept while the session lasts), with the extra
# arguments given (--port N), and sets url and key. It ends when its input closes.
start_backend() {
  node "$root/backend/build/src/main.js" --json --exit-on-stdin-end --data "$work/backend" "$@" \
    <"$work/backend.in" >"$work/backend.json" 2>"$work/backend.log" &
  backend_pid=$!
  session_pids+=("$backend_pid")
  exec 4>"$work/backend.in"
  for _ in $(seq 1200); do [[ -s "$work/backend.json" ]] && break; sleep 0.1; done
  [[ -s "$work/backend.json" ]] || fail "the backend did not start: $(cat "$work/backend.log")"
  url=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["url"])' "$work/backend.json")
  key=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["anonKey"])' "$work/backend.json")
}
# Stops the backend and waits until it has stopped its database. (Its input stays open: the
# program started later holds it too.)
stop_backend() {
  kill "$backend_pid"
  wait "$backend_pid" 2>/dev/null || true
}
start_backend

email=ada@example.test
password="correct horse battery"
curl -sf -X POST "$url/auth/v1/signup" -H "apikey: $key" -H "Content-Type: application/json" \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}" >/dev/null || fail "no account"

# The names of the page that the helpers below look for, in the page's language.
declare -A names
case ${page_locale:=en} in
  en) names=([navigation]="Main navigation" [email]=Email [password]=Password
    [sign_out]="Sign out") ;;
  zh-TW) names=([navigation]=主要導覽 [email]=Email [password]=密碼 [sign_out]=登出) ;;
  *) fail "no page names for $page_locale" ;;
esac

# Signs the account in on the backend directly and sets token and user_id.
sign_in_through_api() {
  local answer
  answer=$(curl -sf -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $key" \
    -H "Content-Type: application/json" \
    -d "{\"email\":\"$email\",\"password\":\"$password\"}") || fail "no token"
  token=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["access_token"])' <<<"$answer")
  user_id=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["user"]["id"])' <<<"$answer")
}

mkdir -p "$(dirname "$workspace")"
cat >"$workspace" <<JSON
{"version":2,"owner":"guest","timer":null,
 "accounts":{"guest":{"tasks":[],"deleted":{},"chats":[],"moodEntries":[]}},
 "settings":{"locale":"$page_locale","theme":"light","cloudSyncEnabled":true,"aiConsent":false,
  "notifications":false,"alwaysOnTop":false,
  "assistantPermissions":{"add":false,"edit":false,"complete":false,"delete":false,"confirm":true}}}
JSON

start_cloud_program() {
  start_program VELLACOR_BACKEND_URL="$url" VELLACOR_BACKEND_ANON_KEY="$key" "$program"
  wait_for_window
  page "${names[navigation]}" >/dev/null || fail "the frame did not render"
}

signed_in() { /usr/bin/python3 "$here/page_probe.py" vellacor "$1" "${names[sign_out]}" >/dev/null; }

# Signs in on the settings page. On a busy machine a key typed while the field takes the focus
# can go missing, so the fields are typed again (whole) when the first attempt does not sign in.
sign_in_through_page() {
  local screenshot_name=$1 attempt
  xdotool windowactivate --sync "$window" key ctrl+8
  for attempt in 1 2 3; do
    if ((attempt > 1)) && signed_in 1; then return 0; fi
    focus "${names[email]}" || { screenshot "$screenshot_name-no-form"; fail "no sign-in form"; }
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$email"
    focus "${names[password]}" || fail "no password field"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$password"
    # Enter sends the form after the typed keys, where a press over the accessibility bus can
    # overtake the keys still on their way to the page.
    xdotool key --clearmodifiers Return
    if signed_in 20; then return 0; fi
  done
  screenshot "$screenshot_name-failed"
  fail "not signed in"
}
