#!/usr/bin/env bash
# `make run-cloud`: the local backend with its data kept between starts, and the desktop
# program configured for it. Codes mailed by the backend (sign-up, recovery) are printed here.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/vellacor}
port=${BACKEND_PORT:-54400}
data=${XDG_DATA_HOME:-$HOME/.local/share}/com.vellacor.desktop-backend
log=$(mktemp -t vellacor-backend-XXXXXX.log)

node backend/build/src/main.js --port "$port" --data "$data" >"$log" 2>&1 &
backend=$!
stop_backend() {
  kill "$backend" 2>/dev/null || true
  wait "$backend" 2>/dev/null || true
  rm -f "$log"
}
trap stop_backend EXIT

until grep -q "public key" "$log"; do
  if ! kill -0 "$backend" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.2
done
url=$(awk '$1 == "URL" { print $2 }' "$log")
key=$(awk '$1 == "public" && $2 == "key" { print $3 }' "$log")
echo "Local backend at $url (data in $data), public key $key"
echo "A second device of the same account: make run-second-device BACKEND_PORT=$port BACKEND_KEY=$key"
echo "Its mail (sign-up and recovery codes) is printed below as it is sent, and kept at $url/dev/v1/outbox?email=<address>."
# Follows the log for as long as the backend runs.
tail -n +1 -f --pid="$backend" "$log" | grep --line-buffered "^mail to" &

VELLACOR_BACKEND_URL=$url VELLACOR_BACKEND_ANON_KEY=$key scripts/run.sh "$program"
