#!/usr/bin/env bash
# A diary photo added in the real program while the local backend cannot be reached, in a
# private session (desktop_session.sh) signed in through the page (desktop_cloud_session.sh):
#   1. with the backend stopped, the photo picked in the diary's file chooser is kept in the
#      data folder, its record names that copy and its storage path, and the diary draws it;
#   2. with the backend started again on the same port and data, a sync run stores the
#      photo's exact bytes under the user's own folder of the attachment bucket;
#   3. the diary still draws the photo.
#   desktop_cloud_photo_backup.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/desktop_session.sh"

source "$here/desktop_cloud_session.sh"

# A photo of one colour, so that the screen shows whether it is drawn.
photo=$work/river.png
convert -size 64x64 'xc:#c81e3c' "$photo"

start_cloud_program
sign_in_through_page cloud-photo-sign-in
wait_for_workspace '"owner":"supabase:' || fail "the workspace did not switch to the account"
sign_in_through_api
port=${url##*:}

# The diary tab of the "Mood and review" page.
open_diary() {
  xdotool windowactivate --sync "$window" key ctrl+7
  page --press "Diary" || { screenshot "$1-no-diary"; fail "no diary tab"; }
}

# Waits until the diary draws the photo: the middle of the image named after its file shows
# the photo's colour on the screen.
wait_for_drawn_photo() {
  local name=$1 box x y width height colour=
  for _ in $(seq 60); do
    if box=$(/usr/bin/python3 "$here/page_probe.py" vellacor 1 --extents river.png); then
      read -r x y width height <<<"$box"
      colour=$(xwd -root -silent | convert xwd:- -crop "$((width / 2))x$((height / 2))+$((x + width / 4))+$((y + height / 4))" \
        +repage -scale '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
      if [[ "$colour" == "200 30 60" ]]; then
        screenshot "$name"
        return 0
      fi
    fi
    sleep 0.5
  done
  screenshot "$name-not-drawn"
  fail "the diary does not draw the photo (colour: ${colour:-none})"
}

# The one photo of the stored diary, as "id localUri storagePath remoteUri" ("-" for none).
stored_photo() {
  python3 - "$workspace" <<'PY'
import json, sys
workspace = json.load(open(sys.argv[1]))
entries = workspace["accounts"][workspace["owner"]]["diaryJournal"]["entries"]
photos = [photo for entry in entries.values() for photo in entry.get("photos", [])]
assert len(photos) == 1, photos
print(*(photos[0].get(field, "-") for field in ("id", "localUri", "storagePath", "remoteUri")))
PY
}

# 1. The backend is gone: the photo is kept on this computer.
stop_backend
open_diary diary-offline
box=$(page --extents "Add Photo") || { screenshot diary-offline-no-button; fail "no Add Photo button"; }
read -r x y width height <<<"$box"
xdotool mousemove --sync $((x + width / 2)) $((y + height / 2)) click 1
# The file chooser takes the typed path once it is ready; until then the keys can go missing,
# so the path is typed again (whole) while the chooser stays open.
chooser_open() { xdotool search --onlyvisible --name '^Select File$' 2>/dev/null | head -n1; }
chooser=""
for _ in $(seq 120); do
  chooser=$(chooser_open) || true
  [[ -n "$chooser" ]] && break
  sleep 0.5
done
[[ -n "$chooser" ]] || { screenshot diary-offline-no-chooser; fail "no file chooser"; }
page Open >/dev/null || fail "the file chooser has no Open button"
for _ in 1 2 3; do
  xdotool windowactivate --sync "$chooser" key ctrl+l ctrl+a
  xdotool type --delay 40 "$photo"
  xdotool key Return
  for _ in $(seq 40); do
    [[ -z "$(chooser_open)" ]] && break 2
    sleep 0.5
  done
done
[[ -z "$(chooser_open)" ]] || fail "the file chooser did not take the photo"
wait_for_workspace "/diary-photos/" || { screenshot diary-offline-not-kept; fail "the photo was not kept"; }
fields=$(stored_photo) || fail "the diary does not hold one photo"
read -r id local_uri storage_path remote_uri <<<"$fields"
owner=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["owner"])' "$workspace")
[[ "$local_uri" == "desktop/$owner/diary-photos/$id" ]] || fail "the photo's local address: $local_uri"
[[ "$storage_path" == "$user_id/diary_$id.jpg" ]] || fail "the photo's storage path: $storage_path"
[[ "$remote_uri" == "-" ]] || fail "a photo added offline has a remote address: $remote_uri"
[[ $(find "$data/attachments-v1" -name '*.bin' | wc -l) -eq 1 ]] || fail "the photo is not one file"
wait_for_drawn_photo diary-photo-offline
echo "the photo added while the backend was stopped is kept and drawn"

# 2. The backend is back: a sync run uploads the kept photo.
start_backend --port "$port"
[[ "$url" == "http://127.0.0.1:$port" ]] || fail "the backend came back on $url"
xdotool windowactivate --sync "$window" key ctrl+8
pressed=""
for _ in $(seq 60); do
  for label in "Retry sync" "Sync now"; do
    if /usr/bin/python3 "$here/page_probe.py" vellacor 1 --press "$label" >/dev/null; then
      pressed=$label
      break 2
    fi
  done
done
[[ -n "$pressed" ]] || { screenshot photo-backup-no-sync-button; fail "no sync button"; }
restarted=$(date +%s%N)
object="$url/storage/v1/object/vellacor-attachments/$user_id/diary_$id.jpg"
uploaded=""
for _ in $(seq 240); do
  if curl -sf "$object" -H "apikey: $key" -H "Authorization: Bearer $token" -o "$work/stored" &&
    cmp -s "$photo" "$work/stored"; then
    uploaded=1
    break
  fi
  sleep 0.5
done
[[ -n "$uploaded" ]] || { screenshot photo-backup-not-uploaded; fail "the storage does not hold the photo"; }
echo "the storage holds the photo's bytes under $user_id/ $(( ($(date +%s%N) - restarted) / 1000000 )) ms after $pressed"

# 3. The diary still shows the photo.
open_diary diary-online
wait_for_drawn_photo diary-photo-backed-up
echo "the diary still draws the photo"
