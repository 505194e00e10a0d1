#!/usr/bin/env bash
# 50 lookups sent at once to the real zendra-service, each a multipart upload of a screen
# capture with a valid bearer token, are all answered with a complete event stream: the
# word's field deltas and, last, "lookup.completed" with the word under the hotspot.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

LOOKUPS=50
e2e_start_display
e2e_start_service_any_port
e2e_start_text_window
token=$(e2e_access_token "many@example.org" "password-1")
[ -n "$token" ] || fail "no access token"
e2e_capture_band children "$E2E_WORK/capture.png"

start=$(date +%s%N)
uploads=()
for i in $(seq "$LOOKUPS"); do
  e2e_lookup_upload "$token" "$E2E_WORK/capture.png" "$E2E_WORK/stream.$i" >"$E2E_WORK/status.$i" &
  uploads+=($!)
done
wait "${uploads[@]}"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
log "$LOOKUPS lookups at once answered in $elapsed_ms ms"

for i in $(seq "$LOOKUPS"); do
  stream=$E2E_WORK/stream.$i
  [ "$(cat "$E2E_WORK/status.$i")" = 200 ] || fail "lookup $i: HTTP $(cat "$E2E_WORK/status.$i")"
  # The stream ends with the completion event and its blank line, after the headword delta.
  [ "$(grep '^event: ' "$stream" | tail -n1)" = "event: lookup.completed" ] ||
    fail "lookup $i: the stream does not end with lookup.completed"
  [ "$(tail -c 2 "$stream" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "lookup $i: the stream is cut"
  grep -q '^data: {"delta":"child","field":"entry.headword"' "$stream" ||
    fail "lookup $i: no headword delta for child"
  grep -q '"headword":"child"' <(tail -n 2 "$stream") || fail "lookup $i: the result is not child"
done
[ "$(service_requests 'POST /zendra/v1/lookup/stream 200')" -eq "$LOOKUPS" ] ||
  fail "the service logged $(service_requests 'POST /zendra/v1/lookup/stream 200') lookups"
log "ok"
