#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build's CTest suite, the
# Debian package's checks, the fuzz targets for a short time, the unit, widget and desktop tests
# again with the whole program under AddressSanitizer and UndefinedBehaviorSanitizer, the
# Qt-free core built with Clang and checked by clang-tidy, shellcheck on the scripts, the length
# of the functions, and the format check. Independent steps run side by side.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
status=0
start=$SECONDS

bash scripts/deps.sh test || exit 1

# The fuzz targets build and run beside the other steps; their report comes at the end.
fuzz_out=$(mktemp)
bash scripts/fuzz.sh 20 >"$fuzz_out" 2>&1 &
fuzz_pid=$!

# The Clang build of the Qt-free core, its unit tests and clang-tidy, beside the others.
clang_out=$(mktemp)
bash scripts/clang_checks.sh >"$clang_out" 2>&1 &
clang_pid=$!

echo "== Release build"
bash scripts/build.sh build -DTRELVANA_TESTS=ON -DTRELVANA_BENCH=ON || status=1
echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
bash scripts/build.sh build-asan -DTRELVANA_SANITIZE=ON -DTRELVANA_GUI=ON -DTRELVANA_BENCH=OFF || status=1

# The sanitizer run goes beside the Release tests; each desktop test starts its own X server.
asan_out=$(mktemp)
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
  ctest --test-dir build-asan -j"$jobs" -L 'unit|widget|desktop' --output-on-failure \
    --timeout 600
) >"$asan_out" 2>&1 &
asan_pid=$!

# The package is made from the Release build and checked beside the tests.
package_out=$(mktemp)
(
  deb=$(bash scripts/package.sh | tail -n1) &&
    SHOTS=build/screenshots bash tests/package/package_test.sh "$deb"
) >"$package_out" 2>&1 &
package_pid=$!

echo "== Release tests"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1

wait $package_pid || status=1
echo "== Debian package: validators, lintian and a run of the unpacked package"
cat "$package_out"
wait $asan_pid || status=1
echo "== Unit, widget and desktop tests under the sanitizers"
cat "$asan_out"
wait $fuzz_pid || status=1
echo "== Fuzz targets"
cat "$fuzz_out"
wait $clang_pid || status=1
echo "== Clang build of the Qt-free core, its unit tests, clang-tidy"
cat "$clang_out"
rm -f "$asan_out" "$fuzz_out" "$package_out" "$clang_out"

echo "== Shell scripts (shellcheck)"
shellcheck -x scripts/*.sh tests/desktop/*.sh tests/package/*.sh tests/cli/*.sh tests/app/*.sh \
  bench/*.sh &&
  echo "The scripts pass shellcheck." || status=1

echo "== Functions of at most 60 lines"
python3 scripts/long_functions.py || status=1

echo "== Format check"
bash scripts/format.sh --check || status=1

echo "The test command took $((SECONDS - start)) s."
if [ $status -eq 0 ]; then echo "All checks passed."; else echo "Some checks FAILED."; fi
exit $status
