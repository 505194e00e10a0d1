#!/usr/bin/env bash
# 50 lookups sent at once to the real zendra-service, each a multipart upload of a screen
# capture with a valid bearer token, all connecting in the same moment, are all answered with
# a complete event stream: the word's field deltas and, last, "lookup.completed" with the word
# under the hotspot.
E2E_BUILD=$1
source "$(dirname "$0")/lib.sh"

LOOKUPS=50
e2e_start_display
e2e_start_service_any_port
e2e_start_text_window
token=$(e2e_access_token "many@example.org" "password-1")
[ -n "$token" ] || fail "no access token"
e2e_capture_band children "$E2E_WORK/capture.png"

start=$SECONDS
e2e_upload_lookups "$token" "$E2E_WORK/capture.png" "$LOOKUPS" "$LOOKUPS" "$E2E_WORK/streams"
log "$LOOKUPS lookups at once answered in $((SECONDS - start)) s"

[ "$(wc -l <"$E2E_WORK/streams/results")" -eq "$LOOKUPS" ] || fail "not every upload was answered"
i=0
while read -r status _; do
  i=$((i + 1))
  stream=$E2E_WORK/streams/$i
  [ "$status" = 200 ] || fail "lookup $i: HTTP $status"
  # The stream ends with the completion event and its blank line, after the headword delta.
  [ "$(grep '^event: ' "$stream" | tail -n1)" = "event: lookup.completed" ] ||
    fail "lookup $i: the stream does not end with lookup.completed"
  [ "$(tail -c 2 "$stream" | od -An -c | tr -d ' ')" = '\n\n' ] || fail "lookup $i: the stream is cut"
  grep -q '^data: {"delta":"child","field":"entry.headword"' "$stream" ||
    fail "lookup $i: no headword delta for child"
  grep -q '"headword":"child"' <(tail -n 2 "$stream") || fail "lookup $i: the result is not child"
done <"$E2E_WORK/streams/results"
[ "$(service_requests 'POST /zendra/v1/lookup/stream 200')" -eq "$LOOKUPS" ] ||
  fail "the service logged $(service_requests 'POST /zendra/v1/lookup/stream 200') lookups"
log "ok"
