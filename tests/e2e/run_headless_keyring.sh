#!/usr/bin/env bash
# scripts/run.sh on a machine without a desktop (no display, no session bus): the program it
# starts stores the sign-in in a keyring of its own, finds it again in the next run, and the
# run leaves no daemon or temporary folder behind. vellacor-cmd stands in for the program: the
# same session vault commands, without a window.
#   run_headless_keyring.sh VELLACOR_CMD
set -euo pipefail
cmd=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{home,runtime,tmp}
chmod 700 "$work/runtime"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# One run of the command through run.sh; prints the command's answer (its last line).
run() {
  env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
    "$root/scripts/run.sh" "$cmd" "$@" 2>"$work/run.log" | tail -n 1
}

answer=$(run write_auth '{"session":"{\"refresh_token\":\"kept\"}"}') ||
  fail "write_auth failed: $(cat "$work/run.log")"
[[ "$answer" == null ]] || fail "write_auth answered $answer: $(cat "$work/run.log")"
[[ -s "$work/home/.local/share/com.vellacor.desktop-keyring/keyrings/login.keyring" ]] ||
  fail "no keyring in the data folder"
[[ "$(stat -c %a "$work/home/.local/share/com.vellacor.desktop-keyring/password")" == 600 ]] ||
  fail "the keyring's password file is not the user's alone"
echo "a run without a desktop stores the session in its keyring"

answer=$(run read_auth '{}') || fail "read_auth failed: $(cat "$work/run.log")"
[[ "$answer" == '"{\"refresh_token\":\"kept\"}"' ]] || fail "the next run read $answer"
echo "the next run finds it again"

# The virtual display may still be ending when xvfb-run returns.
for _ in $(seq 100); do
  pgrep -f "$work" >/dev/null || break
  sleep 0.1
done
! pgrep -f "$work" >/dev/null || fail "a process of the run is still running: $(pgrep -af "$work")"
[[ -z "$(ls -A "$work/tmp")" ]] || fail "the run left $(ls -A "$work/tmp")"
echo "the run left no daemon and no temporary folder"
