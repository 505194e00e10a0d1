#!/usr/bin/env bash
# The reference service under load: lookups per second with 1, 8 and 50 uploads at a time,
# against the same uploads refused for their token (HTTP and multipart only) as the baseline,
# and the service's resident memory idle and after the lookups. Each lookup uploads a screen capture
# of a word (as zendra cuts it) with a valid bearer token; all must be answered in full. Run
# inside the test session:
#   dbus-run-session -- bash scripts/session.sh bash bench/product/service_load.sh build/default [LOOKUPS]
set -euo pipefail
cd "$(dirname "$0")/../.."
E2E_BUILD=$(cd "${1:-build/default}" && pwd)
LOOKUPS=${2:-48}
source e2e/lib.sh

e2e_start_bare_display
e2e_start_service_any_port
e2e_start_text_window
token=$(e2e_access_token "bench@example.org" "password-1")
[ -n "$token" ] || fail "no access token"
e2e_capture_band children "$E2E_WORK/capture.png"
sleep 2
idle_rss=$(proc_rss_kib "$E2E_SERVICE_PID")

# LOOKUPS uploads with `token`, `parallel` at a time, in one curl run; checks that each got
# `status` (and, for 200, a whole stream) and prints the uploads per second.
uploads_per_second() {  # token, parallel, status
  local start elapsed dir=$E2E_WORK/run-$2-$3
  start=$(date +%s%N)
  e2e_upload_lookups "$1" "$E2E_WORK/capture.png" "$LOOKUPS" "$2" "$dir"
  elapsed=$(($(date +%s%N) - start))
  [ "$(grep -c "^$3 " "$dir/results")" -eq "$LOOKUPS" ] || fail "not every upload got $3"
  if [ "$3" = 200 ]; then
    for f in "$dir"/[0-9]*; do
      grep -q '"headword":"child"' <(tail -n 2 "$f") || fail "an incomplete stream: $f"
    done
  fi
  awk -v n="$LOOKUPS" -v ns="$elapsed" 'BEGIN { printf "%.1f", n / (ns / 1e9) }'
}

uploads_per_second "$token" 1 200 >/dev/null  # warm-up: the word's phonetic is remembered
for parallel in 1 8 50; do
  echo "$parallel at a time: $(uploads_per_second "$token" "$parallel" 200) lookups/s;" \
    "baseline refused: $(uploads_per_second refused "$parallel" 401) uploads/s"
done
echo "resident memory: idle $((idle_rss / 1024)) MiB," \
  "after $((LOOKUPS * 7)) lookups $(($(proc_rss_kib "$E2E_SERVICE_PID") / 1024)) MiB"
