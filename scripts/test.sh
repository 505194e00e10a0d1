#!/usr/bin/env bash
# Runs every test of a build inside a private D-Bus session with an unlocked Secret Service
# (gnome-keyring) and an Xvfb display, with a throw-away HOME so nothing of the user's is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}
shift || true
# Sanitizer builds: keep going past Qt's process-lifetime allocations, fail on our own faults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_odr_violation=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec dbus-run-session -- bash scripts/session.sh ctest --test-dir "$BUILD" --output-on-failure --repeat until-pass:2 "$@"
