#!/usr/bin/env bash
# Trigger-to-card time of the whole product under Xvfb: 20 Left Alt taps over a word, each
# timed by the panel engine's own line "Zendra lookup end-to-end: totalMs=..." (from the
# trigger to the finished card); prints the median, with the service's lookup time of the same
# taps as the baseline, and the App's own time from sending the upload to the first event. Run
# inside the test session:
#   dbus-run-session -- bash scripts/session.sh bash bench/product/trigger_to_card.sh build/default
set -euo pipefail
cd "$(dirname "$0")/../.."
E2E_BUILD=$(cd "${1:-build/default}" && pwd)
source e2e/lib.sh

e2e_start_display
e2e_lock_port
e2e_start_service
e2e_clear_session
e2e_seed_session "bench@example.org" "password-1"
e2e_start_text_window
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the session"
for i in $(seq 20); do
  e2e_tap_over children
  wait_for_request "POST /zendra/v1/lookup/stream 200" "$i" 20 || fail "tap $i did not look up"
  sleep 1
  xdotool key Escape
  sleep 0.3
done
total=$(grep -o 'Zendra lookup end-to-end: totalMs=[0-9.]*' "$E2E_WORK/zendra.log" | sed 's/.*=//' | median)
first=$(grep -o 'requestToFirstSseMs=[0-9.]*' "$E2E_WORK/zendra.log" | sed 's/.*=//' | median)
service=$(grep 'POST /zendra/v1/lookup/stream 200' "$E2E_WORK/service.log" | sed 's/.* \([0-9]*\)ms$/\1/' | median)
echo "trigger to card, median of 20 taps: ${total} ms (service lookup of the same taps: ${service} ms;" \
  "upload to first event in the App: ${first} ms)"
