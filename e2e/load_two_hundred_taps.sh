#!/usr/bin/env bash
# 200 Left Alt taps in a row, as fast as xdotool sends them, leave exactly one card (the last
# tap's, showing its word), no connection to the service once the service's keep-alive time
# has passed, and zendra's resident memory within a small bound of what it was after a warm-up
# of 20 taps.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

# Growth allowed from the warm-up to the end. Five rounds of 200 taps kept the settled size
# between 58.8 and 63.1 MB with no trend (the allocator's arenas of the encoding threads reach
# their high-water mark), so 8 MB is above that noise, while holding on to the pixels of every
# capture (a 1536 x 270 band, 1.6 MB) would pass it within six taps. A leak as small as one
# PNG a tap (about 20 KB) is below what resident memory shows over 200 taps.
MAX_GROWTH_KIB=8192
# The service closes a kept-alive connection after 5 idle seconds; zendra must then let go.
KEEP_ALIVE_SECONDS=5

e2e_start_clean
e2e_seed_session "load@example.org" "password-1"
e2e_start_text_window
e2e_start_zendra
main=$(e2e_main_window)
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the session"

taps() { xdotool key --delay 2 $(printf 'Alt_L %.0s' $(seq "$1")); }
settle() {
  wait_quiet 3 60 "$E2E_WORK/zendra.log" "$E2E_WORK/service.log" || fail "zendra did not settle"
}

# Warm-up: the first tap takes the screen without a card for the check at the end.
e2e_tap_over children
taps 19
settle
warm_rss=$(proc_rss_kib "$E2E_ZENDRA_PID")
log "after 20 taps: rss ${warm_rss} KiB"

start=$SECONDS
taps 200
log "200 taps sent in $((SECONDS - start)) s"
settle
rss=$(proc_rss_kib "$E2E_ZENDRA_PID")
cards=$(e2e_card_windows "$main")
log "after 220 taps: rss ${rss} KiB, ${cards} card windows," \
  "$(service_requests 'POST /zendra/v1/lookup/stream') lookups at the service"
no_connections() { [ "$(proc_tcp_connections "$E2E_ZENDRA_PID" "$E2E_SERVICE_PORT")" -eq 0 ]; }

kill -0 "$E2E_ZENDRA_PID" 2>/dev/null || fail "zendra ended"
[ "$cards" -eq 1 ] || fail "$cards card windows are shown"
wait_for $((KEEP_ALIVE_SECONDS + 5)) no_connections ||
  fail "zendra holds $(proc_tcp_connections "$E2E_ZENDRA_PID" "$E2E_SERVICE_PORT") connections to the idle service"
if [ -n "${E2E_SANITIZED:-}" ]; then
  # AddressSanitizer holds freed memory in quarantine, so resident memory says nothing there.
  log "memory bound not checked in a sanitizer build"
else
  [ $((rss - warm_rss)) -le $MAX_GROWTH_KIB ] || fail "resident memory grew from $warm_rss to $rss KiB"
fi
e2e_screenshot "$E2E_WORK/after.png"
"$E2E_BIN/zendra-card-check" --before "$E2E_WORK/before.png" --after "$E2E_WORK/after.png" \
  --pointer "$E2E_POINTER" --headword child --meaning "young person" --out "$E2E_WORK/card.png" ||
  fail "the card does not show the last tap's word"
log "ok"
