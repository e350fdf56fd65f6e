#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build's CTest suite, the
# Debian package's checks, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the format check.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

bash scripts/deps.sh || exit 1

echo "== Release build and tests"
if bash scripts/build.sh build; then
  ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1
else
  status=1
fi

echo "== Debian package: validators, lintian and a run of the unpacked package"
if deb=$(bash scripts/package.sh | tail -n1); then
  SHOTS=build/screenshots bash tests/package/package_test.sh "$deb" || status=1
else
  status=1
fi

echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
if bash scripts/build.sh build-asan -DTRELVANA_SANITIZE=ON -DTRELVANA_GUI=OFF -DTRELVANA_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j"$jobs" -L unit --output-on-failure \
    --timeout 600 || status=1
else
  status=1
fi

echo "== Format check"
bash scripts/format.sh --check || status=1

if [ $status -eq 0 ]; then echo "All checks passed."; else echo "Some checks FAILED."; fi
exit $status
