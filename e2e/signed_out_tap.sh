#!/usr/bin/env bash
# A tap while signed out looks nothing up and brings the main window forward.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

e2e_start_clean
e2e_start_text_window
e2e_start_zendra
sleep 2
main=$(e2e_main_window)

e2e_tap_over children
sleep 0.5
[ "$(xdotool getactivewindow 2>/dev/null)" = "$E2E_TEXT_WINDOW" ] &&
  wait_for 5 test "$(xdotool getactivewindow)" != "$E2E_TEXT_WINDOW"
active=$(xdotool getactivewindow)
[ "$active" = "$main" ] || fail "the main window ($main) is not in front; $active is"
sleep 1
[ "$(service_requests "/zendra/v1/lookup/stream")" -eq 0 ] || fail "a lookup ran while signed out"
log "ok"
