#!/usr/bin/env bash
# Installs what building, running and testing Vellacor needs on Debian 12: the Debian
# packages that are missing (apt-get update runs only when something is missing), then the
# npm packages of package-lock.json (npm ci runs only when the lock file changed).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config make clang-format
  libgtest-dev nlohmann-json3-dev libssl-dev libbrotli-dev libcurl4-openssl-dev
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libnotify-dev libsecret-1-dev
  xvfb xauth dbus fonts-noto-cjk fonts-noto-core chromium
  dunst openbox xdotool wmctrl x11-apps x11-utils bc libglib2.0-bin at-spi2-core libatspi2.0-dev
  python3-gi gir1.2-atspi-2.0 imagemagick gstreamer1.0-plugins-bad gnome-keyring libsecret-tools
  postgresql-15 pocketsphinx pocketsphinx-en-us espeak-ng gstreamer1.0-tools
  libgstreamer1.0-dev libicu-dev gstreamer1.0-plugins-base gstreamer1.0-pulseaudio
  gstreamer1.0-pocketsphinx
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

stamp=node_modules/.vellacor-lock
lock=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$lock" ]]; then
  npm ci --no-audit --no-fund
  echo "$lock" >"$stamp"
fi
