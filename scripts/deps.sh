#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy shellcheck
  clang-14 libclang-rt-14-dev
  xvfb xauth xclip xdotool x11-utils libx11-dev time
  ripgrep
  fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream lintian dpkg-dev fakeroot librsvg2-bin file
  qt6-translations-l10n openbox libxcb1-dev
  libwayland-dev qt6-wayland sway wl-clipboard weston python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
