#!/usr/bin/env bash
# Voice input of the real program reaching the local backend's transcription, in a private
# session (desktop_session.sh) with a gnome-keyring daemon: the page in Traditional Chinese,
# for which the native dictation has no recognizer, so the editor's microphone records in the
# page (from WebKit's mock microphone); the backend forwards the clip to a scripted speech
# provider, the transcript goes on to the scripted model, and its task fills the editor.
#   desktop_cloud_dictation.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"
source "$here/scripted_provider_session.sh"

transcript="明天下午三點和小明開會"
# The provider hears the clip, then reads the transcript as one task with it as the title.
cat >"$work/replies.json" <<JSON
[{"kind":"transcript","text":"$transcript"},
 {"kind":"completion","content":"{\"tasks\":[{\"title\":\"$transcript\",\"taskType\":\"reminder\"}]}"}]
JSON
start_scripted_provider
export VELLACOR_AI_BASE_URL=$provider VELLACOR_AI_MODEL=test-model
export VELLACOR_ASR_BASE_URL=$provider VELLACOR_ASR_MODEL=test-asr
export VELLACOR_TEST_MOCK_CAPTURE_DEVICES=1

page_locale=zh-TW
source "$here/desktop_cloud_session.sh"

start_cloud_program
sign_in_through_page dictation-sign-in
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"
page --press "允許雲端 AI 處理？" || fail "the AI consent could not be switched on"
wait_for_workspace '"aiConsent":true' || fail "the AI consent was not kept"

xdotool windowactivate --sync "$window" key ctrl+1
xdotool windowactivate --sync "$window" key ctrl+n
page --press "語音任務" || { screenshot dictation-no-editor; fail "no microphone button"; }
page "完成錄音" >/dev/null || { screenshot dictation-not-recording; fail "the recording did not start"; }
# The user speaks for three seconds (the mock microphone sends a tone).
sleep 3
page --press "完成錄音" || fail "the recording could not be finished"
/usr/bin/python3 "$here/page_text.py" vellacor 60 "標題" "$transcript" ||
  { screenshot dictation-not-filled; fail "the transcript did not fill the editor"; }

# What the provider was asked: the clip in Chinese, then the transcript for the task. It
# writes down what it received within a tenth of a second.
python3 - "$work/requests.json" "$transcript" <<'PY' || fail "the provider was not asked as expected"
import json, sys, time
for _ in range(50):
    requests = json.load(open(sys.argv[1]))
    if len(requests) >= 2:
        break
    time.sleep(0.1)
assert [r["path"] for r in requests] == ["/v1/audio/transcriptions", "/v1/chat/completions"], requests
clip = requests[0]["body"]
assert clip["language"] == "zh" and clip["file"]["type"] == "audio/wav", clip
seconds = (clip["file"]["bytes"] - 44) / 32000
assert seconds > 0, clip
assert requests[1]["body"]["messages"][-1]["content"] == sys.argv[2], requests[1]
print(f"the provider heard {seconds:.2f} s of audio in {clip['language']}")
PY
screenshot dictation-filled
