#!/usr/bin/env bash
# Desktop tests of the real GTK program in a private session (desktop_session.sh):
#   desktop_scenarios.sh SCENARIO BIN_DIR
# BIN_DIR holds vellacor-e2e (the program with a test page from pages/ in place of the
# front end) and atspi-probe (reads and presses its dialogs over the accessibility bus).
set -euo pipefail
scenario=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"

probe() { "$bin/atspi-probe" vellacor-e2e "$@"; }

case "$scenario" in
  quit-shortcut)
    # A page without a close guard: Ctrl+Q asks the page, nobody answers, and the watchdog
    # ends the program with status 0 after 5 s.
    start_program "$bin/vellacor-e2e" "$here/pages/no_guard.html"
    wait_for_workspace '"phase":"loaded"'
    window=$(main_window)
    started=$(date +%s.%N)
    xdotool windowactivate --sync "$window" key ctrl+q
    status=0
    wait "$program_pid" || status=$?
    ended=$(date +%s.%N)
    elapsed=$(echo "$ended - $started" | bc)
    echo "the program ended with status $status after $elapsed s"
    ((status == 0)) || fail "status $status"
    (($(echo "$elapsed >= 4.5 && $elapsed < 9" | bc))) || fail "ended after $elapsed s"
    ;;

  close-hides)
    # The window manager's close reaches the page's close guard, which hides the window
    # (a tray host is on the bus); the program goes on.
    /usr/bin/python3 "$here/tray_host.py" &
    session_pids+=($!)
    start_program "$bin/vellacor-e2e" "$here/pages/close_guard.html"
    wait_for_workspace '"phase":"guarded"'
    window=$(main_window)
    wmctrl -i -c "$window"
    for _ in $(seq 50); do
      xwininfo -id "$window" | grep -q 'IsUnMapped' && break
      sleep 0.1
    done
    xwininfo -id "$window" | grep -q 'IsUnMapped' || fail "the window is still shown"
    sleep 6  # longer than the quit watchdog: nothing ends the program
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
    echo "the window is hidden and the program runs on"
    ;;

  panels)
    # Alert and confirm show GTK dialogs labelled OK and Cancel, then with the labels the
    # page sent; the page gets the answers of the buttons pressed.
    start_program "$bin/vellacor-e2e" "$here/pages/panels.html"
    expect_dialog() {
      local expected=$1 shot=$2 seen
      seen=$(probe dialog 30) || fail "no dialog: $expected"
      screenshot "$shot"
      [[ "$seen" == "$expected" ]] || fail "dialog '$seen', expected '$expected'"
      echo "dialog: $seen"
    }
    expect_dialog $'First alert\tOK' panels-alert
    probe press OK
    expect_dialog $'First confirm\tOK\tCancel' panels-confirm
    probe press Cancel
    expect_dialog $'Second alert\t好' panels-alert-relabelled
    probe press $'好'
    expect_dialog $'Second confirm\t好\t取消' panels-confirm-relabelled
    probe press $'好'
    wait_for_workspace '"confirms":[false,true]'
    ;;

  downloads)
    # Downloads of anything but the page's own blobs open no save panel; a blob export is
    # saved where the chooser says and the page hears of it.
    start_program "$bin/vellacor-e2e" "$here/pages/downloads.html"
    wait_for_workspace '"phase":"refused"'
    if seen=$(probe dialog 3); then fail "a dialog showed for a refused download: $seen"; fi
    target=$work/exports/tasks.json
    mkdir -p "$work/exports"
    probe save "$target" || { screenshot downloads-chooser; fail "the save chooser failed"; }
    wait_for_workspace '"phase":"finished"'
    grep -qF '"finished":[{"name":"tasks.json","success":true}]' "$workspace" ||
      fail "unexpected events: $(cat "$workspace")"
    [[ "$(cat "$target")" == '{"tasks":[]}' ]] || fail "saved: $(cat "$target" 2>/dev/null)"
    [[ -z "$(ls -A "$work/exports" | grep -v '^tasks.json$')" ]] || fail "staging left behind"
    echo "the blob export was saved to $target"
    ;;

  tray-autostart)
    # The tray item is on the session bus with its labels; the login item is an autostart
    # entry that get_autostart then reports.
    start_program "$bin/vellacor-e2e" "$here/pages/tray_autostart.html"
    wait_for_workspace '"phase":"ready"'
    grep -qF '"autostart":true' "$workspace" || fail "get_autostart: $(cat "$workspace")"
    entry=$HOME/.config/autostart/com.vellacor.desktop.desktop
    [[ -f "$entry" ]] || fail "no autostart entry"
    grep -q '^Exec=".*/vellacor" --vellacor-login-item$' "$entry" || fail "$(cat "$entry")"
    path=/org/ayatana/NotificationItem/vellacor_tray
    item=""
    for name in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
                  --method org.freedesktop.DBus.ListNames | grep -o "':1\.[0-9]*'" | tr -d "'"); do
      if gdbus introspect --session --dest "$name" --object-path "$path" 2>/dev/null |
         grep -q org.kde.StatusNotifierItem; then item=$name; fi
    done
    [[ -n "$item" ]] || fail "no tray item on the session bus"
    tray_property() {
      gdbus call --session --dest "$item" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
    }
    menu_labels() {
      local menu
      menu=$(tray_property Menu | grep -o "'/[^']*'" | tr -d "'")
      gdbus call --session --dest "$item" --object-path "$menu" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
    }
    title=$(tray_property Title)
    echo "tray title: $title"
    [[ "$title" == *$'Vellacor · 提醒持續運作 / Reminders active'* ]] ||
      fail "title $title"
    layout=$(menu_labels)
    [[ "$layout" == *$'開啟 Vellacor / Open'* && "$layout" == *$'結束 / Quit'* ]] ||
      fail "menu $layout"
    printf '{"version":2,"phase":"relabel"}' >"$workspace.next" && mv "$workspace.next" "$workspace"
    wait_for_workspace '"phase":"relabelled"'
    sleep 0.5
    layout=$(menu_labels)
    [[ "$layout" == *"'Open Vellacor'"* && "$layout" == *"'Quit'"* ]] || fail "relabelled menu $layout"
    [[ "$(tray_property Title)" == *$'Vellacor · Reminders active'* ]] || fail "relabelled title"
    echo "tray labels: $layout"
    ;;

  navigation-and-permissions)
    # The page cannot leave the program's pages (not for another site, about:blank or a blob
    # of its own) nor call what its window is not granted; a frame of another origin inside
    # it calls nothing.
    start_program "$bin/vellacor-e2e" "$here/pages/navigation.html"
    wait_for_workspace '"phase":"stayed"'
    grep -qF '"href":"vellacor://localhost/"' "$workspace" || fail "navigated: $(cat "$workspace")"
    grep -qF '"refusal":"Command read_desktop_widget not allowed by ACL"' "$workspace" ||
      fail "permissions: $(cat "$workspace")"
    grep -qF '"framed":"untouched"' "$workspace" ||
      fail "a frame of another origin: $(cat "$workspace")"
    [[ $(xdotool search --onlyvisible --name '.' | wc -l) -le 2 ]] || fail "a window opened"
    echo "the page stayed on its own origin; it and its sandboxed frame were refused"
    ;;

  large-answers)
    # Answers and bodies over 64 KiB go whole through the web process extension, each id once.
    start_program "$bin/vellacor-e2e" "$here/pages/large_answers.html"
    wait_for_workspace '"phase":"large"'
    expected='{"again":"refused: The answer could not be read.","attachment":true,'
    expected+='"bodyAgain":"refused: The request body is no longer available.","bodyFirst":"saved",'
    expected+='"bodyNotBytes":"refused: The request body could not be handed over.",'
    expected+='"bodyOver":"refused: Attachment type or size is unsupported (maximum 20 MB).",'
    expected+='"bodyStored":true,"bodyUnknown":"refused: The request body is no longer available.",'
    expected+='"first":"read 3145760","frameReader":"undefined","frameSender":"undefined",'
    expected+='"marker":"application/vnd.vellacor.large-answer+json",'
    expected+='"phase":"large","reader":"function","unknown":"refused: The answer could not be read.",'
    expected+='"version":2,"workspace":true}'
    [[ "$(cat "$workspace")" == "$expected" ]] || fail "large answers: $(cat "$workspace")"
    echo "large answers and bodies went whole, each id once, and only in the main frame"
    ;;

  appearance)
    # Behind its transparent page the window shows the stand-in of the page's appearance:
    # dark once the page is dark, light once it turns light.
    start_program "$bin/vellacor-e2e" "$here/pages/appearance.html"
    wait_for_workspace '"phase":"dark"'
    window=$(main_window)
    stand_in() {
      local expected=$1 seen
      for _ in $(seq 100); do
        seen=$(xwd -id "$window" -silent | convert xwd:- -crop 1x1+40+40 -format '%[hex:p{0,0}]' info:)
        [[ "${seen:0:6}" == "$expected" ]] && return 0
        sleep 0.1
      done
      fail "the stand-in is $seen, expected $expected"
    }
    stand_in 1C1C1F
    xdotool windowactivate --sync "$window" key l
    wait_for_workspace '"phase":"light"'
    stand_in ECEBE6
    echo "the stand-in followed the page from dark to light"
    ;;

  *)
    fail "unknown scenario $scenario"
    ;;
esac
