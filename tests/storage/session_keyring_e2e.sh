#!/usr/bin/env bash
# The session vault against a real Secret Service: starts a private session bus and a
# gnome-keyring daemon whose login keyring is created and unlocked in a temporary home, so
# the user's own keyring is never touched. One vellacor-cmd process stores a session and a
# second one reads it back; secret-tool finds the item by its service and account.
#   session_keyring_e2e.sh <vellacor-cmd>
set -euo pipefail
cmd=$(realpath "$1")

if [[ -z "${VELLACOR_KEYRING_SESSION:-}" ]]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root"/{home,data,config,cache,runtime}
  chmod 700 "$root/runtime"
  env -i PATH="$PATH" VELLACOR_KEYRING_SESSION=1 HOME="$root/home" \
    XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
    XDG_RUNTIME_DIR="$root/runtime" dbus-run-session -- "$0" "$cmd"
  exit
fi

# The daemon creates the login keyring with this password, unlocks it and serves the
# Secret Service on the private bus.
eval "$(printf 'vellacor-test' | gnome-keyring-daemon --unlock --components=secrets)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

session=$' \t{"access_token":"a\xc3\xa9","refresh_token":"r"}\n'
args=$(SESSION="$session" python3 -c 'import json, os; print(json.dumps({"session": os.environ["SESSION"]}))')
[[ $("$cmd" write_auth "$args") == null ]] || fail "write_auth did not answer null"
read_back=$("$cmd" read_auth '{}')
SESSION="$session" python3 -c 'import json, os, sys; sys.exit(json.loads(sys.argv[1]) != os.environ["SESSION"])' \
  "$read_back" || fail "read_auth answered $read_back"

secret-tool lookup service com.vellacor.desktop account auth-session >"$HOME/stored"
printf '%s' "$session" >"$HOME/written"
cmp -s "$HOME/stored" "$HOME/written" || fail "secret-tool found $(od -c "$HOME/stored")"

# A second session replaces the first; removing it leaves nothing.
"$cmd" write_auth '{"session":"{\"second\":true}"}' >/dev/null
[[ $("$cmd" read_auth '{}') == '"{\"second\":true}"' ]] || fail "the second session was not kept"
[[ $(secret-tool search --all service com.vellacor.desktop account auth-session 2>&1 |
  grep -c '^\[') == 1 ]] || fail "more than one session item"
"$cmd" write_auth '{"session":null}' >/dev/null
[[ $("$cmd" read_auth '{}') == null ]] || fail "the session was not removed"
"$cmd" write_auth '{}' >/dev/null || fail "removing nothing failed"

# The own AI-provider key lives beside it.
"$cmd" write_own_ai_key '{"key":"sk-test"}' >/dev/null
[[ $(secret-tool lookup service com.vellacor.desktop account own-ai-key) == sk-test ]] ||
  fail "the own key was not stored"
[[ $("$cmd" read_own_ai_key '{}') == '"sk-test"' ]] || fail "the own key was not read back"
echo "session vault round trip through the keyring: ok"
