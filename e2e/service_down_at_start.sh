#!/usr/bin/env bash
# The account service is down when zendra starts with a stored session: the restore fails on
# the network and keeps the session; zendra stays up, and once the service is back a tap over a
# word shows its card without signing in again.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_start_clean
e2e_seed_session "down@example.org" "password-1"
e2e_stop_service
e2e_start_text_window
e2e_start_zendra
wait_for 30 grep -q "Zendra auth request failed http://127.0.0.1:$E2E_SERVICE_PORT/zendra/v1/auth/refresh: " \
  "$E2E_WORK/zendra.log" || fail "the restore did not fail on the missing service"

e2e_start_service
e2e_tap_over children
e2e_expect_card child "young person" "$E2E_WORK/card1.png" 1
[ "$(service_requests "/zendra/v1/auth/refresh")" -ge 1 ] || fail "the session was not refreshed"
[ "$(service_requests "/zendra/v1/auth/login")" -eq 0 ] || fail "a sign-in was needed"
kill -0 "$E2E_ZENDRA_PID" 2>/dev/null || fail "zendra ended"
log "ok"
