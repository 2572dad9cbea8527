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

source "$here/desktop_cloud_session.sh"

start_cloud_program
sign_in_through_page cloud-sign-in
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
start_cloud_program
xdotool windowactivate --sync "$window" key ctrl+8
page "Sign out" >/dev/null || { screenshot cloud-not-restored; fail "not signed in after a restart"; }
sleep 3
screenshot cloud-restored
echo "still signed in after a restart"
