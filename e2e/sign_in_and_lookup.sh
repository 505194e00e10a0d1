#!/usr/bin/env bash
# Register through the main window (typed with xdotool), then a Left Alt tap over a word
# shows the card with its headword and meaning; after a restart without a session, signing in
# through the window works too.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_start_clean
e2e_start_text_window
e2e_start_zendra
sleep 2  # the session restore finds nothing; the email field has the focus

main=$(e2e_main_window)
e2e_register_through_form "$main" "ada@example.org" "password-1"
wait_for_request "POST /zendra/v1/auth/register 200" 1 20 || fail "registration did not reach the service"

e2e_tap_over children
e2e_expect_card child "young person" "$E2E_WORK/card1.png" 1

# Signed out again (no stored session), then signed in through the window.
e2e_stop_zendra
e2e_clear_session
e2e_start_zendra
sleep 2
main=$(e2e_main_window)
e2e_sign_in_through_form "$main" "ada@example.org" "password-1"
wait_for_request "POST /zendra/v1/auth/login 200" 1 20 || fail "sign-in did not reach the service"
e2e_tap_over store
e2e_expect_card store "mercantile establishment" "$E2E_WORK/card2.png" 2
log "ok"
