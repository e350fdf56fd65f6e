#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds in Release and starts Trelvana on the sample glossary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
bash scripts/build.sh build -DTRELVANA_TESTS=OFF -DTRELVANA_BENCH=OFF
exec ./build/trelvana
