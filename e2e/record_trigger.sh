#!/usr/bin/env bash
# Recording a new trigger from the account view, as a person would: click the chip, press
# Shift+Ctrl+L, and the chip shows the combination, which then looks up the word under the
# pointer in another window while Left Alt no longer does; then a recorded Right Ctrl tap
# replaces both, and it still triggers after a restart and a recording ended with Escape.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

# The chip sits between "Press" and "to translate under cursor."; its label may be signs that
# OCR does not read well. Spaces and the chip's sides ("|") are dropped.
chip_label() {  # window
  e2e_read_window "$1" &&
    awk -F'\t' 'NR > 1 && $12 != "" { line = line " " $12 }
      END { if (match(line, / Press .* to translate/)) {
              label = substr(line, RSTART + 7, RLENGTH - 20); gsub(/[| ]/, "", label); print label } }' \
      "$E2E_WORK/window.tsv"
}
chip_shows() { chip_label "$1" | grep -Eq -- "$2"; }
expect_chip() {  # window, regex, what failed
  wait_for 10 chip_shows "$1" "$2" || fail "$3; the chip reads: $(chip_label "$1")"
}
chip_position() {  # window
  local left right top bottom
  read -r _ _ left _ < <(e2e_text_box "$1" "Press") &&
    read -r right top _ bottom < <(e2e_text_box "$1" "to translate") &&
    echo $(((left + right) / 2)) $(((top + bottom) / 2))
}
click_chip() {  # window
  local xy=
  xdotool windowactivate --sync "$1"
  for _ in 1 2 3 4 5; do xy=$(chip_position "$1") && break; done
  [ -n "$xy" ] || fail "no shortcut row; the window reads: $(e2e_window_text "$1" | tr '\n' '/')"
  e2e_click_at $xy
  expect_chip "$1" "^Presskeys" "the chip did not start recording"
}
lookups() { service_requests "POST /zendra/v1/lookup/stream 200"; }

e2e_start_clean
e2e_seed_session "keys@example.org" "password-1"
e2e_start_text_window
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the session"
main=$(e2e_main_window)
expect_chip "$main" "^LeftOption" "the chip does not show the default trigger"

# The combination's label is its signs, Shift and Control, then the key: "⇧⌃L".
click_chip "$main"
# As fingers do: L comes up before the modifiers (`xdotool key` lets them go first).
xdotool keydown shift+ctrl+l keyup l keyup ctrl+shift
expect_chip "$main" "^.{1,3}L$" "the chip does not show Shift+Ctrl+L"
e2e_point_at children
xdotool key shift+ctrl+l
e2e_expect_card child "young person" "$E2E_WORK/card1.png" 1
xdotool key Escape
e2e_expect_no_card "Escape did not hide the card"
xdotool key Alt_L
sleep 1.5
[ "$(lookups)" -eq 1 ] || fail "Left Alt still triggers after recording Shift+Ctrl+L"

click_chip "$main"
e2e_tap_exactly Control_R
expect_chip "$main" "^RightControl" "the chip does not show the Right Ctrl tap"
e2e_point_at store
xdotool key Alt_L
xdotool key shift+ctrl+l
sleep 1.5
[ "$(lookups)" -eq 1 ] || fail "an earlier trigger still fires after recording Right Ctrl"
e2e_tap_exactly Control_R
e2e_expect_card store "mercantile establishment" "$E2E_WORK/card2.png" 2

# The binding is stored with the user's settings.
e2e_stop_zendra
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 2 30 || fail "the restarted zendra did not restore"
main=$(e2e_main_window)
expect_chip "$main" "^RightControl" "the restarted zendra lost the Right Ctrl tap"
# Escape ends a recording and keeps the binding, which triggers again.
click_chip "$main"
xdotool key Escape
expect_chip "$main" "^RightControl" "Escape did not bring back the Right Ctrl tap"
e2e_point_at children
e2e_tap_exactly Control_R
e2e_expect_card child "young person" "$E2E_WORK/card3.png" 3
log "ok"
