#!/usr/bin/env bash
# The account view, read from the screen: after registering through the form it shows the
# account; "Sign out" forgets the stored session and returns to the form with the email kept
# and the password field focused, so typing the password signs in again; a restarted zendra
# shows the account without a sign-in.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

signed_in_as() { e2e_window_shows "$1" "Signed in as ada@example.org"; }
expect_account_view() {  # window, what failed
  wait_for 15 signed_in_as "$1" || fail "$2; the window reads: $(e2e_window_text "$1")"
}

e2e_start_clean
e2e_start_zendra
main=$(e2e_main_window)
wait_for 15 e2e_window_shows "$main" "Welcome back" || fail "no sign-in form"
e2e_register_through_form "$main" "ada@example.org" "password-1"
wait_for_request "POST /zendra/v1/auth/register 200" 1 20 || fail "registration did not reach the service"
expect_account_view "$main" "the account view did not follow the registration"

read -r x y < <(e2e_text_position "$main" "Sign out") || fail "no Sign out link"
e2e_click_at "$x" "$y"
wait_for_request "POST /zendra/v1/auth/logout 200" 1 20 || fail "the sign-out did not reach the service"
# Signing out keeps the form's mode (registration) and the typed email, and focuses the
# password field: type it, switch to signing in with the link (a click leaves the focus where
# it is) and press Enter.
wait_for 15 e2e_window_shows "$main" "Create your account" ||
  fail "no form after signing out; the window reads: $(e2e_window_text "$main")"
[ -z "$(secret-tool lookup "${E2E_KEYCHAIN[@]}" 2>/dev/null)" ] || fail "the refresh token stayed stored"
xdotool type --delay 30 "password-1"
read -r x y < <(e2e_text_position "$main" "Already have an account") || fail "no link to sign in"
e2e_click_at "$x" "$y"
wait_for 10 e2e_window_shows "$main" "Welcome back" || fail "the link did not switch to signing in"
xdotool key Return
wait_for_request "POST /zendra/v1/auth/login 200" 1 20 || fail "typing the password did not sign in"
expect_account_view "$main" "the account view did not follow the sign-in"

e2e_stop_zendra
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "the restarted zendra did not restore"
expect_account_view "$(e2e_main_window)" "the restarted zendra does not show the account"
[ "$(service_requests "/zendra/v1/auth/login")" -eq 1 ] || fail "the restart needed a sign-in"
log "ok"
