#!/usr/bin/env bash
# Starts the real desktop program on a virtual display with an empty data folder and waits
# for its page to read the workspace and write it back through the command channel.
set -euo pipefail
program=$1
data=$(mktemp -d)
# The program runs in a process group of its own, so ending the group ends the virtual
# display, the session bus and the program together.
trap 'kill -- -"$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT

XDG_DATA_HOME=$data XDG_CACHE_HOME=$data/cache setsid dbus-run-session -- xvfb-run -a "$program" \
  >"$data/program.log" 2>&1 &
pid=$!

file=$data/com.vellacor.desktop/workspace-v2.json
for _ in $(seq 1 120); do
  [[ -s "$file" ]] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended early:"; cat "$data/program.log"; exit 1
  fi
  sleep 0.5
done
if [[ ! -s "$file" ]]; then
  echo "no workspace was written within 60 s:"; cat "$data/program.log"; exit 1
fi
content=$(cat "$file")
if [[ "$content" != '{"version":2}' ]]; then
  echo "unexpected workspace: $content"; exit 1
fi
echo "the page wrote $content through the command channel"
