#!/usr/bin/env bash
# The long clipboard soak: soak.sh [COPIES] (2,000 unless given) copies by another program on
# the Release build; the resident memory after the last copy must be within 5% of that after
# 500. The test command runs the short form (200 copies) as the desktop test clipboard_soak.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
SOAK_COPIES=${1:-2000} TRELVANA_EXE=build/trelvana X_HELPER=build/tests/desktop/x_helper \
  SAMPLE_TEXTS=data/Texts SHOTS=build/screenshots \
  bash tests/desktop/desktop_test.sh clipboard_soak
