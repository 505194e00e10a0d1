#!/usr/bin/env bash
# The headless demo of `make run`: Xvfb, a window of English text, a scripted account, a Left
# Alt tap over a word, and the card that appears saved as out/demo.png. Exits 0 only when the
# card shows the word's entry. Runs inside the private session of scripts/session.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
E2E_BUILD=$(cd "${1:-build/default}" && pwd)
source e2e/lib.sh

mkdir -p out
rm -f out/demo.png
e2e_start_display
e2e_lock_port
e2e_start_service
e2e_clear_session
e2e_seed_session "demo@example.org" "demo-password"
e2e_start_text_window
e2e_start_zendra
wait_for_request "POST /zendra/v1/auth/refresh 200" 1 30 || fail "zendra did not restore the demo account"
sleep 1
log "tapping Left Alt over \"children\""
e2e_tap_over children
e2e_expect_card child "young person" out/demo.png 1
echo "run: the card for \"children\" is in $PWD/out/demo.png"
