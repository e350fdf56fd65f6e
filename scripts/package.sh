#!/usr/bin/env bash
# Installs what is missing, builds in Release and makes the Debian package
# build/trelvana_<version>_<architecture>.deb. The guide's pictures are screenshots of the real
# window and of the check window that their desktop tests take, so those tests run first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh build -DTRELVANA_TESTS=ON
ctest --test-dir build -R '^desktop_(screenshots|check_window)$' --output-on-failure >&2 ||
  { echo "package.sh: the guide's screenshots could not be taken" >&2; exit 1; }
rm -f build/trelvana_*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/trelvana_*.deb
