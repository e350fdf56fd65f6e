#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build's CTest suite (GCC),
# the Debian package's checks, the fuzz targets for a short time, the unit, widget and desktop
# tests again with the whole program built by Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, clang-tidy over the Qt-free core, the core's threaded parts under
# ThreadSanitizer, shellcheck on the scripts, the length of the functions, and the format check.
# Independent steps run side by side. It ends with a summary: each step's time and result, and
# each failed test with the log that holds its output (every step's output is kept in
# build/test-logs/).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=scripts/test_steps.sh
source scripts/test_steps.sh
jobs=$(nproc)
status=0
start=$SECONDS

bash scripts/deps.sh test || exit 1
mkdir -p build
steps_init

# The fuzz targets and the ThreadSanitizer build of the core's threaded parts run beside the
# other steps.
step_start "Fuzz targets" bash scripts/fuzz.sh 20
step_start "ThreadSanitizer build of the threaded core, its unit tests" \
  bash scripts/tsan_checks.sh

step "Release build" bash scripts/build.sh build -DTRELVANA_TESTS=ON -DTRELVANA_BENCH=ON ||
  status=1
# With Clang: its diagnostics over the whole program, and its compile commands for clang-tidy.
# -O1, as the sanitizers' own guides advise: the same checks, at half the compile time of -O3.
step "Sanitizer build (Clang, AddressSanitizer, UndefinedBehaviorSanitizer)" bash scripts/build.sh \
  build-asan -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTRELVANA_SANITIZE=ON -DTRELVANA_GUI=ON -DTRELVANA_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" || status=1
step_start "clang-tidy over the Qt-free core" bash scripts/clang_tidy.sh build-asan

# The sanitizer run goes beside the Release tests; each desktop test starts its own X server.
asan_tests() {
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
  ctest --test-dir build-asan -j"$jobs" -L 'unit|widget|desktop' --output-on-failure \
    --timeout 600
}
step_start "Unit, widget and desktop tests under the sanitizers" --tree build-asan asan_tests

# The package is made from the Release build and checked beside the tests.
package_checks() {
  local deb
  deb=$(bash scripts/package.sh | tail -n1) &&
    SHOTS=build/screenshots bash tests/package/package_test.sh "$deb"
}
step_start "Debian package: validators, lintian and a run of the unpacked package" package_checks

step "Release tests" --tree build \
  ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1

step_wait "Debian package: validators, lintian and a run of the unpacked package" || status=1
step_wait "Unit, widget and desktop tests under the sanitizers" || status=1
step_wait "Fuzz targets" || status=1
step_wait "clang-tidy over the Qt-free core" || status=1
step_wait "ThreadSanitizer build of the threaded core, its unit tests" || status=1

shell_checks() {
  shellcheck -x scripts/*.sh tests/desktop/*.sh tests/package/*.sh tests/cli/*.sh \
    tests/program_folder/*.sh bench/*.sh &&
    echo "The scripts pass shellcheck."
}
step "Shell scripts (shellcheck)" shell_checks || status=1
step "Functions of at most 60 lines" python3 scripts/long_functions.py || status=1
step "Format check" bash scripts/format.sh --check || status=1

steps_summary || status=1
echo "The test command took $((SECONDS - start)) s."
if [ $status -eq 0 ]; then echo "All checks passed."; else echo "Some checks FAILED."; fi
exit $status
