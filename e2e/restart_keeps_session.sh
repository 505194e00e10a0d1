#!/usr/bin/env bash
# A restarted zendra restores the stored session: a tap after the restart shows the card
# without signing in again.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_start_clean
e2e_seed_session "restart@example.org" "password-1"
e2e_start_text_window
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the session"
e2e_tap_over children
e2e_expect_card child "young person" "$E2E_WORK/card1.png" 1

e2e_stop_zendra
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 2 30 || fail "the restarted zendra did not restore"
e2e_tap_over store
e2e_expect_card store "mercantile establishment" "$E2E_WORK/card2.png" 2
[ "$(service_requests "/zendra/v1/auth/login")" -eq 0 ] || fail "a sign-in was needed"
log "ok"
