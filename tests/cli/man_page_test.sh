#!/usr/bin/env bash
# The manual page and --help tell the truth about the options: every option the page names is
# one the program takes (given after --help, an unknown option is an error, status 2), and
# --help names it too.
#   man_page_test.sh TRELVANA_EXE MAN_PAGE
set -uo pipefail
exe=${1:?usage: man_page_test.sh TRELVANA_EXE MAN_PAGE}
page=${2:?usage: man_page_test.sh TRELVANA_EXE MAN_PAGE}
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none-such "$exe" "$@"; }

help=$(run --help) || fail "--help gave status $?"
# Options as the page writes them: \-f, \-\-find, \-\-all\-sections.
mapfile -t options < <(grep -o '\\-\\-[a-z][a-z\\-]*\|\\-[a-z]\b' "$page" | sed 's/\\//g' | sort -u)
[ ${#options[@]} -ge 12 ] || fail "only ${#options[@]} options found in $page: ${options[*]}"
for option in "${options[@]}"; do
  # After --help a known option is taken (with its value, or with a stray argument that --help
  # ignores); an unknown one is an error.
  run --help "$option" x >/dev/null 2>&1 || fail "the page names $option, which the program refuses"
  grep -qe "$option\b" <<<"$help" || fail "the page names $option, --help does not"
done
# The page's options are all there is: --help names no option the page does not.
while read -r option; do
  grep -qx -- "$option" <<<"$(printf '%s\n' "${options[@]}")" || fail "--help names $option, the page does not"
done < <(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
if [ $failed -eq 0 ]; then echo "PASS: the page's ${#options[@]} options are the program's"; fi
exit $failed
