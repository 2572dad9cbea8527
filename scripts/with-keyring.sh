#!/usr/bin/env bash
# Runs a command with a keyring of its own on the session bus it runs on (run.sh gives it a
# private one): a gnome-keyring daemon serving the Secret Service, whose login keyring is kept
# in the data folder's `com.vellacor.desktop-keyring/`, created on first use and unlocked with
# a random password made then and kept beside it in a file only the user may read. Without it
# the bus would start the user's own keyring daemon on demand, which asks for a password to
# create or unlock a keyring: with no display to ask on, the sign-in could not be stored. The
# keyring is therefore protected by the folder's permissions, as the password file is.
#   with-keyring.sh COMMAND [ARGUMENT...]
set -euo pipefail
folder=${XDG_DATA_HOME:-$HOME/.local/share}/com.vellacor.desktop-keyring
control=$(mktemp -d -t vellacor-keyring-XXXXXX)
mkdir -p "$folder"
chmod 700 "$folder"
password_file=$folder/password
if [[ ! -s "$password_file" ]]; then
  (umask 077 && head -c 32 /dev/urandom | base64 >"$password_file")
fi

tr -d '\n' <"$password_file" | XDG_DATA_HOME=$folder gnome-keyring-daemon --foreground --unlock \
  --components=secrets --control-directory="$control" >/dev/null 2>"$control/log" &
keyring=$!
trap 'kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null; rm -rf "$control"' EXIT
# Ended by a signal, the script still stops the daemon and removes its control folder.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null |
    grep -q true
}
for _ in $(seq 600); do
  owned && break
  kill -0 "$keyring" 2>/dev/null || break
  sleep 0.1
done
if ! owned; then
  echo "The keyring did not start:" >&2
  cat "$control/log" >&2
  exit 1
fi

"$@"
