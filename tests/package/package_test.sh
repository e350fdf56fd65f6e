#!/usr/bin/env bash
# package_test.sh DEB: checks the Debian package and runs the program as installed.
#
# The desktop entry and the AppStream metadata are validated, lintian must find no error, and the
# versions of the package, the program, its change log and its metadata must agree. Then the
# package is unpacked with dpkg-deb -x into a temporary root (never installed on this machine)
# and that root's usr/bin/trelvana runs on its own Xvfb with HOME and the XDG folders in a
# temporary folder: the first start copies the sample glossary and says so in a box, the program
# answers a term copied by xclip, closing writes the settings under XDG_CONFIG_HOME, and a
# second start reads them back.
#
# The package holds the guide with its pictures, and every file the manual page names.
#
# Environment: X_HELPER (tests/desktop/x_helper; default build/tests/desktop/x_helper),
# SHOTS (folder for a screenshot of the first start's box; optional).
set -uo pipefail

deb=${1:?usage: package_test.sh DEB}
x_helper=${X_HELPER:-$(dirname "$0")/../../build/tests/desktop/x_helper}
for tool in desktop-file-validate appstreamcli lintian dpkg-deb Xvfb xclip xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)"; exit 1; }
done
[ -x "$x_helper" ] || { echo "FAIL: no x_helper at $x_helper"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_package.XXXXXX")
root="$work/root"
exe="$root/usr/bin/trelvana"
id=cz.trelvana.Trelvana
data="$work/home/data"
config="$work/home/config"
ini="$config/trelvana/trelvana.ini"
xvfb_pid=""
app_pid=""
failed=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failed=1
  if [ -s "$work/app.log" ]; then
    echo "  program output:"
    sed 's/^/    /' "$work/app.log"
  fi
}

# ---- static checks

dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x $deb"; exit 1; }

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "appstreamcli validate"; }

lintian "$deb" >"$work/lintian.log" 2>&1
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/lintian: /'
grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"

for file in usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/man/man1/trelvana.1.gz \
  usr/share/trelvana/Texts/Files.list usr/share/doc/trelvana/copyright; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done
# The guide, with every picture it shows (screenshots of the real window); the manual page names
# only files that the package holds.
guide="$root/usr/share/doc/trelvana/navod.html"
if [ -f "$guide" ]; then
  pictures=$(grep -o '<img [^>]*src="[^"]*"' "$guide" | sed 's/.*src="\([^"]*\)"/\1/')
  [ "$(wc -w <<<"$pictures")" -ge 3 ] || fail "the guide shows fewer than 3 pictures"
  for picture in $pictures; do
    grep -q '^PNG image data' <<<"$(file -b "$root/usr/share/doc/trelvana/$picture")" ||
      fail "the guide's picture $picture is not in the package"
  done
else
  fail "the package has no guide at usr/share/doc/trelvana/navod.html"
fi
for file in $(zcat "$root/usr/share/man/man1/trelvana.1.gz" | grep -o '/usr/[^ )]*[^ ).,]'); do
  [ -e "$root$file" ] || fail "the manual page names $file, which the package does not hold"
done

for size in 48 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" |
    grep -q "PNG image data, $size x $size" || fail "no $size x $size PNG icon"
done

version=$(dpkg-deb -f "$deb" Version)
# The term check links Hunspell; its Czech dictionary is only recommended.
grep -q 'libhunspell-1.7-0' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends lacks libhunspell-1.7-0"
grep -qw 'hunspell-cs' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks hunspell-cs"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version)" = "trelvana $version" ] ||
  fail "trelvana --version does not print 'trelvana $version'"
grep -qF "trelvana ($version)" <<<"$(zcat "$root/usr/share/doc/trelvana/changelog.gz" | head -n1)" ||
  fail "the change log's latest version is not $version"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's release is not $version"

# ---- the installed program on its own X server

# shellcheck source=tests/desktop/xvfb.sh
source "$(dirname "$0")/../desktop/xvfb.sh"

start_app() {
  "${user_env[@]}" "$exe" >"$work/app.log" 2>&1 &
  app_pid=$!
}

clipboard() { xclip -selection clipboard -o 2>/dev/null; }

# Waits up to $2 seconds for the clipboard to hold $1.
wait_clipboard() {
  local now
  for _ in $(seq $(($2 * 20))); do
    now=$(clipboard)
    [ "$now" = "$1" ] && return 0
    sleep 0.05
  done
  fail "clipboard holds '$now', expected '$1' within $2 s"
  return 1
}

# Closes the window titled Trelvana and waits for the program to end.
close_app() {
  "$x_helper" close Trelvana || { fail "no window to close"; return 1; }
  for _ in $(seq 250); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.02
  done
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ $rc -eq 0 ] || fail "the program ended with status $rc"
}

windows() { "$x_helper" find Trelvana | wc -l; }

start_x
# Only what a desktop session would give the program.
user_env=(env -i PATH="$work/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb HOME="$work/home"
  XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime")
mkdir -p "$work/home" "$work/runtime" "$work/bin"
chmod 700 "$work/runtime"
# The desktop's opener, standing in for the browser: it notes what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

[ "$("${user_env[@]}" "$exe" --help | grep -c "$data/trelvana/Texts/\|$ini")" -eq 2 ] ||
  fail "trelvana --help does not name this run's folders"

# First start: a box captioned Trelvana says where the glossary is, before the window opens.
start_app
box=$("$x_helper" wait Trelvana 10000 | head -n1 | cut -d' ' -f1)
if [ -z "$box" ]; then
  fail "no box at the first start"
else
  grep -q DIALOG <<<"$(xprop -id "$box" _NET_WM_WINDOW_TYPE)" || fail "the first window is no box"
  cmp -s "$root/usr/share/trelvana/Texts/Files.list" "$data/trelvana/Texts/Files.list" ||
    fail "the sample glossary was not copied into $data/trelvana/Texts"
  [ "$(stat -c %a "$config/trelvana")" = 700 ] || fail "the settings folder is not mode 700"
  if [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS" && "$x_helper" shot Trelvana "$SHOTS/first-start.png"
  fi
  "$x_helper" close Trelvana
  for _ in $(seq 100); do
    grep -q "^$box " <<<"$("$x_helper" find Trelvana)" || break
    sleep 0.02
  done
fi

# The window opens on the user's copy and answers a term copied by another program.
main=$("$x_helper" wait Trelvana 10000 | head -n1 | cut -d' ' -f1)
[ -n "$main" ] || fail "no main window after the box"
if [ -n "$main" ]; then
  class=$(xprop -id "$main" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"/\1/p')
  grep -qx "StartupWMClass=$class" "$root/usr/share/applications/$id.desktop" ||
    fail "the window's class '$class' is not the desktop entry's StartupWMClass"
fi
printf 'Horse' | xclip -selection clipboard -i
wait_clipboard "Kůň" 10
[ "$(windows)" -eq 1 ] || fail "$(windows) windows titled Trelvana (an error box?)"
# F1 opens the installed guide.
if [ -n "$main" ]; then
  xdotool windowfocus --sync "$main" key F1
  for _ in $(seq 100); do
    [ -s "$work/opened" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/opened" 2>/dev/null)" = "file://$guide" ] ||
    fail "F1 opened '$(cat "$work/opened" 2>/dev/null)', not the installed guide $guide"
fi
close_app
[ -f "$ini" ] || fail "closing wrote no settings file at $ini"
grep -q '^SearchedWord=horse' "$ini" || fail "the settings file does not hold the query"
[ -e "$root/usr/bin/trelvana.ini" ] && fail "settings written beside the executable"

# Second start: no box; the stored bounds and query are read back from the same file.
sed -i 's/^Left=.*/Left=100/; s/^Top=.*/Top=100/' "$ini"
start_app
"$x_helper" wait Trelvana 10000 100 100 >/dev/null ||
  fail "the second start did not take the stored bounds 100,100"
wait_clipboard "Kůň" 5
[ "$(windows)" -eq 1 ] || fail "a box at the second start"
close_app

if [ $failed -eq 0 ]; then echo "PASS: package checks and installed run"; fi
exit $failed
