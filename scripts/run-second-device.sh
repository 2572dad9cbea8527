#!/usr/bin/env bash
# `make run-second-device`: the program as a second device beside a running `make run-cloud`,
# against the same backend, with data, config and cache folders of its own under FOLDER and a
# session bus and keyring of its own, so that both copies run side by side. Signing in to the
# same account there shows that account's tasks.
#   run-second-device.sh PROGRAM PORT KEY FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1 port=$2 key=$3 folder=$4
if [[ -z "$key" ]]; then
  echo "Give BACKEND_KEY= the public key that make run-cloud printed." >&2
  exit 2
fi
mkdir -p "$folder"/{data,config,cache}
chmod 700 "$folder"
echo "Second device: its folders are in $folder."
XDG_DATA_HOME=$folder/data XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
  VELLACOR_BACKEND_URL=http://127.0.0.1:$port VELLACOR_BACKEND_ANON_KEY=$key \
  exec scripts/run.sh --private-bus "$program"
