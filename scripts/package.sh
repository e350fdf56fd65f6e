#!/usr/bin/env bash
# Installs what is missing, builds in Release and makes the Debian package
# build/trelvana_<version>_<architecture>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
bash scripts/build.sh build
rm -f build/trelvana_*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/trelvana_*.deb
