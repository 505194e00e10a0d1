#!/usr/bin/env bash
# The card does not take the focus from the window under it; Escape hides it, and so does a
# click outside it.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_start_clean
e2e_seed_session "focus@example.org" "password-1"
e2e_start_text_window
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the session"

e2e_tap_over children
e2e_expect_card child "young person" "$E2E_WORK/card1.png" 1
focused=$(xdotool getwindowfocus)
[ "$focused" = "$E2E_TEXT_WINDOW" ] || fail "the focus moved from the text window ($E2E_TEXT_WINDOW) to $focused"

xdotool key Escape
e2e_expect_no_card "Escape did not hide the card"

e2e_tap_over store
e2e_expect_card store "mercantile establishment" "$E2E_WORK/card2.png" 2
xdotool mousemove --sync 1800 80 click 1
e2e_expect_no_card "a click outside did not hide the card"
log "ok"
