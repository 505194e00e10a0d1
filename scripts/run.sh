#!/usr/bin/env bash
# `make run`: starts the reference service and Zendra on this desktop (with a Secret Service
# when none is running); without a display, the headless demo under Xvfb (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; running the headless demo under Xvfb"
  exec dbus-run-session -- bash scripts/session.sh bash scripts/demo.sh "$BUILD"
fi

# Zendra keeps its refresh token in the Secret Service, which lives on the session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
  exec dbus-run-session -- bash "$0" "$@"
fi
if ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
  echo "run: starting a Secret Service (gnome-keyring)"
  eval "$(gnome-keyring-daemon --start --components=secrets)"
  export GNOME_KEYRING_CONTROL
fi

service_pid=
if (echo >/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  echo "run: a service already listens on 127.0.0.1:8787; using it"
else
  "$BUILD/bin/zendra-service" &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null' EXIT
  for _ in $(seq 300); do (echo >/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.1; done
fi
echo "run: starting zendra (point at a word and tap Left Alt)"
"$BUILD/bin/zendra"
