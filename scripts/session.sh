#!/usr/bin/env bash
# Inside a D-Bus session: a temporary HOME, an unlocked gnome-keyring, an Xvfb display, then
# runs the given command. Used by the test command and by `make run` without a display.
set -euo pipefail
SESSION_DIR=$(mktemp -d /tmp/zendra-session.XXXXXX)
export HOME=$SESSION_DIR/home XDG_RUNTIME_DIR=$SESSION_DIR/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The daemon wants a password to create and unlock the login keyring; an empty one prompts.
eval "$(printf 'zendra-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

XVFB_PID=
if [ -z "${ZENDRA_KEEP_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
  exec 5> >(cat >"$SESSION_DIR/display")
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp >"$SESSION_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$SESSION_DIR/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$SESSION_DIR/display")"
fi

cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SESSION_DIR"
}
trap cleanup EXIT
"$@"
