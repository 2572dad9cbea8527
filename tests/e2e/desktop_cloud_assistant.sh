#!/usr/bin/env bash
# The assistant page of the real program against the local backend, in a private session
# (desktop_session.sh) with a gnome-keyring daemon: signed in with AI consent, a message sent
# on the page shows the typing stages while the scripted model takes eight seconds, and then
# the model's reply.
#   desktop_cloud_assistant.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"
source "$here/scripted_provider_session.sh"

reply="Tea it is. Enjoy the quiet afternoon."
cat >"$work/replies.json" <<JSON
[{"kind":"completion","delayMs":8000,
  "content":"{\"content\":\"$reply\",\"actions\":[],\"toolActions\":[]}"}]
JSON
start_scripted_provider
export VELLACOR_AI_BASE_URL=$provider VELLACOR_AI_MODEL=test-model

source "$here/desktop_cloud_session.sh"

start_cloud_program
sign_in_through_page assistant-sign-in
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"
page --press "Allow cloud AI processing?" || fail "the AI consent could not be switched on"
wait_for_workspace '"aiConsent":true' || fail "the AI consent was not kept"

xdotool windowactivate --sync "$window" key ctrl+4
page --text "What would you like to do today?" >/dev/null || { screenshot assistant-no-page; fail "the assistant page did not render"; }
focus Message || { screenshot assistant-no-compose; fail "no message field"; }
xdotool type --delay 20 "Should I have tea or coffee?"
# The first stage shows for 1.6 seconds only, so the probe watches from before the press.
page --text "Listening…" "Drafting reply…" "Almost ready…" >"$work/stages.txt" &
stages=$!
page --press Send || fail "Send could not be pressed"
wait "$stages" || { screenshot assistant-no-stage; fail "the typing stages did not show: $(cat "$work/stages.txt")"; }
screenshot assistant-typing
page --text "$reply" >/dev/null || { screenshot assistant-no-reply; fail "the reply did not show"; }
screenshot assistant-replied
