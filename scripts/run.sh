#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Trelvana on the sample glossary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
exec ./build/trelvana
