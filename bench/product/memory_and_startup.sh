#!/usr/bin/env bash
# zendra's start-up time (from exec to its main window shown) and resident memory with both
# engines idle (main window shown, the panel engine started, signed in, settled), each against
# the minimal two-window Qt Widgets program zendra-bench-two-windows started the same way in
# the same run; prints the medians of RUNS starts of each (they alternate). The display has no
# window manager, so the start-up time is the program's own. Run inside the test session:
#   dbus-run-session -- bash scripts/session.sh bash bench/product/memory_and_startup.sh build/default [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
E2E_BUILD=$(cd "${1:-build/default}" && pwd)
RUNS=${2:-7}
source e2e/lib.sh

e2e_start_bare_display
e2e_lock_port
e2e_start_service
e2e_clear_session
e2e_seed_session "bench@example.org" "password-1"
mkdir -p "$E2E_WORK/home"

# Starts `program` under the watch, waits until it is idle and records "ms rss anon" in `out`;
# then ends it. zendra is idle once it has restored the session and its log is quiet.
measure() {  # name, out, program
  local name=$1 out=$2 log=$E2E_WORK/$1.log pid ms
  shift 2
  read -r pid ms < <(HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$E2E_WORK/home/.config" \
    XDG_DATA_HOME="$E2E_WORK/home/.local/share" \
    "$E2E_BIN/zendra-bench-map-watch" sh -c 'exec "$@" >>"$0" 2>&1' "$log" "$@")
  [ -n "${ms:-}" ] || fail "$name showed no window"
  if [ "$name" = zendra ]; then
    refreshes=$((${refreshes:-0} + 1))
    wait_for_request "POST /zendra/v1/auth/refresh 200" "$refreshes" 30 ||
      fail "zendra did not restore the session"
  fi
  wait_quiet 3 30 "$log" || fail "$name did not settle"
  echo "$ms $(proc_rss_kib "$pid") $(awk '$1 == "RssAnon:" { print $2 }' "/proc/$pid/status")" >>"$out"
  kill "$pid"
  wait_for 10 test ! -e "/proc/$pid" || kill -9 "$pid"
}

for run in $(seq "$RUNS"); do
  measure zendra "$E2E_WORK/zendra.txt" "$E2E_BIN/zendra"
  measure baseline "$E2E_WORK/baseline.txt" "$E2E_BIN/zendra-bench-two-windows"
done
column() { awk -v c="$1" '{ print $c }' "$2" | median; }
for name in zendra baseline; do
  file=$E2E_WORK/$name.txt
  echo "$name: start-up to main window shown $(column 1 "$file") ms," \
    "resident $(($(column 2 "$file") / 1024)) MiB (of which anonymous $(($(column 3 "$file") / 1024)) MiB)," \
    "median of $RUNS"
done
