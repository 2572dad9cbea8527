#!/usr/bin/env bash
# The languages whose scripts neither the Latin nor the CJK faces cover, in the real window:
# for each, the today page in that language, and the settings page's language list with every
# language's own name. The system must have a face for each script (fonts-noto-core,
# scripts/deps.sh), or the window draws empty boxes; the screenshots
# (test-artifacts/desktop/language-*.png) show the glyphs.
# It runs in a private session (desktop_session.sh).
#   desktop_languages.sh VELLACOR
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# Tall enough for the language list's 53 rows.
session_screen=1280x1600x24
source "$here/desktop_session.sh"

page() { /usr/bin/python3 "$here/page_probe.py" vellacor 60 "$@"; }

# A keyed text of the locale table CODE, by its dotted path.
locale_text() {
  python3 -c 'import functools, json, sys
table = json.load(open(sys.argv[1]))
print(functools.reduce(lambda node, key: node[key], sys.argv[2].split("."), table))' \
    "$root/locales/$1.json" "$2"
}

# Saves the screen as NAME once two captures in a row are the same: the page has painted.
still_screenshot() {
  local previous="" current
  for _ in $(seq 50); do
    current=$(xwd -root -silent | md5sum)
    [[ "$current" == "$previous" ]] && break
    previous=$current
    sleep 0.2
  done
  screenshot "$1"
}

# Starts the program on a guest workspace in the language CODE, with its window in front.
start_in() {
  mkdir -p "$(dirname "$workspace")"
  cat >"$workspace" <<JSON
{"version":2,"owner":"guest","timer":null,
 "accounts":{"guest":{"tasks":[],"deleted":{},"chats":[],"moodEntries":[]}},
 "settings":{"locale":"$1","theme":"light","cloudSyncEnabled":false,"aiConsent":false,
  "notifications":false,"alwaysOnTop":false,
  "assistantPermissions":{"add":false,"edit":false,"complete":false,"delete":false,"confirm":true}}}
JSON
  start_program "$program"
  wait_for_window
}

# Bengali, Gujarati, Hindi, Kannada, Malayalam, Marathi, Odia, Punjabi, Tamil, Telugu, Thai.
for code in bn gu hi kn ml mr or pa ta te th; do
  fc-list ":lang=$code" family | grep -q . || fail "no face for $code: run scripts/deps.sh"
  start_in "$code"
  new_task=$(locale_text "$code" tasks.createTitle)
  page "$new_task" >/dev/null || { screenshot "language-$code-failed"; fail "$code: no page"; }
  still_screenshot "language-$code"
  echo "$code: the today page shows $new_task"
  stop_program
done

# The language list, opened from the settings page: each language by its own name.
start_in en
page "Main navigation" >/dev/null || fail "the frame did not render"
xdotool windowactivate --sync "$window" key ctrl+8
if ! page --show "Language English" >/dev/null || ! page --press "Language English"; then
  screenshot language-list-failed
  fail "no language list"
fi
page "हिन्दी" "ไทย" "ગુજરાતી" "ಕನ್ನಡ" >/dev/null || {
  screenshot language-list-failed
  fail "the list does not name the languages in their own scripts"
}
# The list shows a part of its rows at a time: a screenshot of each part.
for part in 1 2 3; do
  still_screenshot "language-list-$part"
  xdotool key Page_Down
done
xdotool key Escape
echo "the language list names each language in its own script"
