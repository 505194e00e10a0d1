#!/usr/bin/env bash
# Runs every test of a build inside a private D-Bus session with an unlocked Secret Service
# (gnome-keyring) and an Xvfb display, with a throw-away HOME so nothing of the user's is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}
shift || true
exec dbus-run-session -- bash scripts/session.sh ctest --test-dir "$BUILD" --output-on-failure "$@"
