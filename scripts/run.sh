#!/usr/bin/env bash
# `make run`: starts Zendra on this desktop, or without a display inside a private session
# under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}
if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD/bin/zendra"
fi
echo "run: no DISPLAY; starting Zendra under Xvfb for a few seconds"
mkdir -p out
exec dbus-run-session -- bash scripts/session.sh bash -c "
  '$BUILD/bin/zendra' & pid=\$!
  sleep 4
  import -window root out/demo.png
  kill \$pid; wait \$pid || true
  echo 'run: screenshot at out/demo.png'"
