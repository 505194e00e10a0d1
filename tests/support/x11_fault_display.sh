#!/usr/bin/env bash
# Runs a command against an X display of its own (1920x1080), plain or lacking something:
#   plain      an ordinary display (keeps windows such as prompts off everybody else's screen)
#   no_shm     an X server without the MIT-SHM extension
#   untrusted  the command connects as an untrusted client, as programs forwarded through
#              `ssh -X` do: the server offers it none of XInputExtension, XKEYBOARD, MIT-SHM,
#              RANDR, XTEST. Helpers that act for the user (xdotool) connect as trusted clients
#              with the authority file named in ZENDRA_TRUSTED_XAUTHORITY.
set -euo pipefail
mode=$1
shift
dir=$(mktemp -d /tmp/zendra-x11-fault.XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

args=(-screen 0 1920x1080x24 -nolisten tcp -noreset)
case $mode in
  plain) ;;
  no_shm) args+=(-extension MIT-SHM) ;;
  untrusted)
    cookie=$(mcookie)
    xauth -q -f "$dir/server" add :0 . "$cookie" 2>/dev/null
    args+=(+extension SECURITY -auth "$dir/server")
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
exec 5> >(cat >"$dir/display")
Xvfb -displayfd 5 "${args[@]}" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

if [ "$mode" = untrusted ]; then
  # The server takes the cookie whatever display it was written for; clients look it up by
  # the display's name, known only now.
  xauth -q -f "$dir/trusted" add "$DISPLAY" . "$cookie" 2>/dev/null
  touch "$dir/untrusted"
  XAUTHORITY=$dir/trusted xauth -q -f "$dir/untrusted" generate "$DISPLAY" . untrusted timeout 0 \
    >/dev/null
  export ZENDRA_TRUSTED_XAUTHORITY=$dir/trusted XAUTHORITY=$dir/untrusted
fi
"$@"
