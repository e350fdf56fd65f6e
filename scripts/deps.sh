#!/usr/bin/env bash
# Installs the Debian packages that are missing: deps.sh run (building and running the
# program), deps.sh test (that and what the tests, benchmarks and package checks add).
set -euo pipefail
what=${1:-test}

# Building and running: the compiler, Qt with its Wayland plugin and Czech texts, the X11 and
# Wayland client libraries, Hunspell with the Czech dictionary (the term check), and the
# converter that turns the guide into HTML.
run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-wayland
  libx11-dev libxcb1-dev libwayland-dev
  libhunspell-dev hunspell-cs
  python3 python3-markdown
)

# Testing adds the test frameworks, the static checks, the desktops the tests run on and the
# tools they drive, the package validators, and the tools the benchmarks measure against.
test_packages=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy shellcheck
  clang-14 libclang-rt-14-dev
  xvfb xauth xclip xdotool x11-utils time xdg-utils
  ripgrep strace
  fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream lintian dpkg-dev fakeroot librsvg2-bin file
  openbox sway wl-clipboard weston
  gettext sdcv stardict-tools
)

case $what in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: deps.sh [run|test]" >&2
    exit 2
    ;;
esac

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
