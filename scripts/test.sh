#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configurations, and runs every test
# of both inside a private D-Bus session with an unlocked keyring.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --tests
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/scripts/build.sh" "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DMVT_SANITIZE=ON

run_suite() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
}
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
"$root/scripts/with-keyring.sh" bash -c "$(declare -f run_suite); run_suite '$root/build/test' && run_suite '$root/build/asan' -LE lint"
