#!/usr/bin/env bash
# Shared steps of the end-to-end runs and the headless demo: a private X display with a window
# manager, the real zendra-service and zendra, a window of English text, xdotool input and
# screenshots. Source it with E2E_BUILD set to the build folder.
set -euo pipefail

E2E_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
E2E_BIN=${E2E_BUILD:?E2E_BUILD must name the build folder}/bin
E2E_WORK=$(mktemp -d /tmp/zendra-e2e.XXXXXX)
E2E_PIDS=()
E2E_SERVICE_PORT=8787  # the App's built-in service address
E2E_KEYCHAIN=(service com.zendra.Zendra.auth.refreshToken account refreshToken)
E2E_ZENDRA_PID=

log() { echo "e2e: $*" >&2; }
fail() {
  log "FAIL: $*"
  for f in "$E2E_WORK"/*.log; do [ -f "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 30 "$f" >&2; }; done
  exit 1
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_WORK"  # E2E_KEEP=1 keeps it to look at after a run
}
trap e2e_cleanup EXIT

# Polls `command...` every 0.1 s until it succeeds or `seconds` pass.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# Our own 1920x1080 X server and window manager, so nothing else on a shared display moves
# the pointer or the focus, and the screen size is known.
e2e_start_display() {
  e2e_start_bare_display
  openbox >"$E2E_WORK/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
}

# The service's port is fixed by the App's build; runs in other checkouts of this machine may
# want it too, so take turns.
e2e_lock_port() {
  exec {lock_fd}>/tmp/zendra-service-$E2E_SERVICE_PORT.lock
  flock -w 900 "$lock_fd" || fail "port $E2E_SERVICE_PORT stayed busy"
  if (echo >/dev/tcp/127.0.0.1/$E2E_SERVICE_PORT) 2>/dev/null; then
    fail "something else listens on 127.0.0.1:$E2E_SERVICE_PORT"
  fi
}

e2e_start_service() {
  "$E2E_BIN/zendra-service" --listen 127.0.0.1:$E2E_SERVICE_PORT \
    --database "$E2E_WORK/accounts.sqlite" >"$E2E_WORK/service.out" 2>"$E2E_WORK/service.log" &
  E2E_PIDS+=($!)
  wait_for 60 grep -q "listening on" "$E2E_WORK/service.out" || fail "zendra-service did not start"
}

# Lines the service logged for `pattern` (one line per request).
service_requests() { grep -c -- "$1" "$E2E_WORK/service.log" || true; }
requests_at_least() { [ "$(service_requests "$1")" -ge "$2" ]; }
# The count is taken anew on every poll.
wait_for_request() {  # pattern, count, seconds
  wait_for "${3:-20}" requests_at_least "$1" "$2"
}

# A window of English text at the lower left; fills E2E_WORDS with "word x y" lines.
e2e_start_text_window() {
  "$E2E_BIN/zendra-text-window" --x 80 --y 700 >"$E2E_WORK/words" 2>"$E2E_WORK/text-window.log" &
  E2E_PIDS+=($!)
  wait_for 20 grep -q " " "$E2E_WORK/words" || fail "the text window did not start"
  wait_for 5 test "$(wc -l <"$E2E_WORK/words")" -gt 20
  E2E_TEXT_WINDOW=$(awk '$1 == "window" { print $2 }' "$E2E_WORK/words")
}

word_position() { awk -v w="$1" '$1 == w { print $2, $3; exit }' "$E2E_WORK/words"; }

# zendra with its own home (user defaults); the keyring is the session's.
e2e_start_zendra() {
  mkdir -p "$E2E_WORK/home"
  HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$E2E_WORK/home/.config" \
    XDG_DATA_HOME="$E2E_WORK/home/.local/share" "$E2E_BIN/zendra" >"$E2E_WORK/zendra.log" 2>&1 &
  E2E_ZENDRA_PID=$!
  E2E_PIDS+=($E2E_ZENDRA_PID)
  wait_for 30 xdotool search --onlyvisible --pid "$E2E_ZENDRA_PID" || fail "zendra showed no window"
}

e2e_stop_zendra() {
  kill "$E2E_ZENDRA_PID" 2>/dev/null || true
  wait "$E2E_ZENDRA_PID" 2>/dev/null || true
}

# An account made directly at the service, signed in by storing its refresh token where zendra
# keeps it (the Secret Service item zendra reads at start).
e2e_seed_session() {
  local reply token
  reply=$(curl -sf -H 'Content-Type: application/json' \
    -d "{\"email\":\"$1\",\"password\":\"$2\"}" \
    "http://127.0.0.1:$E2E_SERVICE_PORT/zendra/v1/auth/register") || fail "registration refused"
  token=$(printf '%s' "$reply" | sed -n 's/.*"refreshToken":"\([^"]*\)".*/\1/p')
  [ -n "$token" ] || fail "no refresh token in the registration reply"
  printf '%s' "$token" | secret-tool store --label="Zendra" "${E2E_KEYCHAIN[@]}"
}

e2e_clear_session() { secret-tool clear "${E2E_KEYCHAIN[@]}" 2>/dev/null || true; }

e2e_screenshot() { import -window root "$1"; }

# Points at `word` of the text window, gives that window the focus and taps Left Alt.
e2e_tap_over() {
  e2e_point_at "$1"
  xdotool key Alt_L
}

# After a tap: waits for the lookup and the card, then checks the card with OCR.
e2e_expect_card() {  # headword, meaning words, output png, lookups so far
  wait_for_request "POST /zendra/v1/lookup/stream 200" "$4" 20 || fail "no lookup reached the service"
  sleep 1.5  # the card fills in and fits its height
  e2e_screenshot "$E2E_WORK/after.png"
  "$E2E_BIN/zendra-card-check" --before "$E2E_WORK/before.png" --after "$E2E_WORK/after.png" \
    --pointer "$E2E_POINTER" --headword "$1" --meaning "$2" --out "$3" ||
    fail "the card does not show \"$1\""
}

# After a dismissal: the screen near the pointer is as it was before the tap.
e2e_expect_no_card() {
  sleep 1
  e2e_screenshot "$E2E_WORK/dismissed.png"
  "$E2E_BIN/zendra-card-check" --before "$E2E_WORK/before.png" --after "$E2E_WORK/dismissed.png" \
    --pointer "$E2E_POINTER" --absent || fail "$1"
}

# The top-level window zendra shows first (its main window).
e2e_main_window() { xdotool search --onlyvisible --pid "$E2E_ZENDRA_PID" | head -n1; }

# Gives the sign-in form's email field the keyboard focus: the field is centred in the main
# window, half-way down (the form does not focus a field until the window has been used).
e2e_focus_email_field() {
  local main=$1 x y width height
  xdotool windowactivate --sync "$main"
  eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/local /')"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT * 507 / 1000)) click 1
  sleep 0.3
}

# The start of every run: a display, this machine's service port, a fresh service and no
# stored session.
e2e_start_clean() {
  e2e_start_display
  e2e_lock_port
  e2e_start_service
  e2e_clear_session
}

# Points at `word` of the text window and gives that window the focus; the screenshot before
# the trigger is taken.
e2e_point_at() {
  read -r x y < <(word_position "$1")
  [ -n "${x:-}" ] || fail "no word $1 in the text window"
  xdotool windowactivate --sync "$E2E_TEXT_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_TEXT_WINDOW"
  e2e_move_pointer "$x" "$y"
  sleep 0.3
  E2E_POINTER="$x,$y"
  e2e_screenshot "$E2E_WORK/before.png"
}

# `mousemove --sync` to where the pointer already is waits for a motion that never comes.
e2e_move_pointer() {  # x y
  if [ "$(xdotool getmouselocation | awk '{ print $1, $2 }')" != "x:$1 y:$2" ]; then
    xdotool mousemove --sync "$1" "$2"
  fi
}

e2e_click_at() {  # x y
  e2e_move_pointer "$1" "$2"
  xdotool click 1
}

# Presses and releases exactly the key of `keysym`: `xdotool key Control_R` presses Left Ctrl
# first, which is no tap of Right Ctrl.
e2e_tap_exactly() {  # keysym
  local name code
  name=$(xkbcomp "$DISPLAY" - 2>/dev/null |
    sed -n "s/^ *key <\([A-Z0-9]*\)> *{ *\[ *$1 *\] *};.*/\1/p" | head -n1)
  code=$(xkbcomp "$DISPLAY" - 2>/dev/null | sed -n "s/^ *<$name> = \([0-9]*\);.*/\1/p" | head -n1)
  [ -n "$code" ] || fail "no key for $1 in the keymap"
  xdotool key "$code"
}

# Reads `window` with OCR into $E2E_WORK/window.tsv (words with their boxes); twice the size
# reads the smaller lines far better, and one thread reads a window's few lines 2-3x faster.
e2e_read_window() {  # window
  import -window "$1" -resize 200% -colorspace Gray "$E2E_WORK/window-ocr.png" || return 1
  OMP_THREAD_LIMIT=1 tesseract "$E2E_WORK/window-ocr.png" stdout tsv 2>/dev/null \
    >"$E2E_WORK/window.tsv"
}

# The screen box "left top right bottom" of `text` in `window`, read with OCR: the shortest run
# of words on one line that holds the text (case and spaces ignored, as OCR often joins words).
e2e_text_box() {  # window text
  local x y
  e2e_read_window "$1" || return 1
  # xdotool's window position is off by the frame here; xwininfo says where the pixels are.
  read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { print x, $NF }')
  awk -F'\t' -v text="$2" -v ox="$x" -v oy="$y" '
    function look(   i, j, k, s, t, b) {
      for (j = 1; j <= n && !found; j++) {
        s = ""
        for (i = j; i >= 1; i--) {
          s = word[i] s
          if (!index(s, want)) continue
          t = top[i]; b = bottom[i]
          for (k = i; k <= j; k++) { if (top[k] < t) t = top[k]; if (bottom[k] > b) b = bottom[k] }
          found = 1
          printf "%d %d %d %d\n", ox + left[i] / 2, oy + t / 2, ox + right[j] / 2, oy + b / 2
          break
        }
      }
    }
    BEGIN { want = tolower(text); gsub(/ /, "", want) }
    NR > 1 && $12 != "" {
      key = $3 "." $4 "." $5
      if (key != last) { look(); n = 0; last = key }
      n++; word[n] = tolower($12); left[n] = $7; top[n] = $8
      right[n] = $7 + $9; bottom[n] = $8 + $10
    }
    END { look(); exit !found }' "$E2E_WORK/window.tsv"
}

# The screen position of the middle of `text` in `window`, read with OCR.
e2e_text_position() {  # window text
  local box
  box=$(e2e_text_box "$1" "$2") || return 1
  echo "$box" | awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}

# Whether `window` shows `text` on one line (read with OCR; case and spaces ignored).
e2e_window_shows() { e2e_text_box "$1" "$2" >/dev/null; }

# What OCR reads in `window`, a line of text per line of the window (for failure messages).
e2e_window_text() {  # window
  e2e_read_window "$1" || return 1
  awk -F'\t' 'NR > 1 && $12 != "" { key = $3 "." $4 "." $5
    if (key != last && n++) printf "\n"; printf "%s ", $12; last = key } END { printf "\n" }' \
    "$E2E_WORK/window.tsv"
}

# Types into the sign-in form of `window`, which shows the form in login mode with no text
# typed: registration adds the confirmation field after the password field, and Enter there
# submits.
e2e_register_through_form() {  # window email password
  e2e_focus_email_field "$1"
  # Login mode: email, password, then the submit button and the mode link; the link switches
  # to registration.
  xdotool type --delay 30 "$2"
  xdotool key Tab
  xdotool type --delay 30 "$3"
  xdotool key Tab Tab space
  sleep 0.5
  xdotool key shift+Tab shift+Tab
  xdotool type --delay 30 "$3"
  xdotool key Return
}

e2e_sign_in_through_form() {  # window email password
  e2e_focus_email_field "$1"
  xdotool type --delay 30 "$2"
  xdotool key Tab
  xdotool type --delay 30 "$3"
  xdotool key Return
}

# --- Load runs and product benchmarks ---

# Resident memory of process `pid` in KiB.
proc_rss_kib() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$1/status"; }

# How many TCP connections process `pid` holds to `port` on this host, in any state (its
# socket descriptors matched against the kernel's tables).
proc_tcp_connections() {  # pid, remote port
  local inodes
  inodes=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
  awk -v port="$(printf '%04X' "$2")" -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, "\n"); for (i = 1; i <= n; i++) own[list[i]] = 1 }
    FNR > 1 { split($3, remote, ":"); if (remote[2] == port && ($10 in own)) count++ }
    END { print count + 0 }' /proc/net/tcp /proc/net/tcp6
}

# Waits until none of `files` has grown for `quiet` seconds, at most `seconds` in all.
wait_quiet() {  # quiet, seconds, files...
  local quiet=$1 end=$((SECONDS + $2)) last="" now still=$SECONDS
  shift 2
  while ((SECONDS < end)); do
    now=$(stat -c %s "$@" | tr '\n' ' ')
    [ "$now" = "$last" ] || { last=$now; still=$SECONDS; }
    ((SECONDS - still >= quiet)) && return 0
    sleep 0.2
  done
  return 1
}

# zendra's visible windows other than its main window (the card's panel when it is shown).
e2e_card_windows() {  # main window id
  xdotool search --onlyvisible --pid "$E2E_ZENDRA_PID" 2>/dev/null | grep -cvx "$1" || true
}

# A fresh account at the service; prints its access token.
e2e_access_token() {  # email, password
  curl -sf -H 'Content-Type: application/json' -d "{\"email\":\"$1\",\"password\":\"$2\"}" \
    "http://127.0.0.1:$E2E_SERVICE_PORT/zendra/v1/auth/register" |
    sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p'
}

# A screenshot of a 1536 x 270 band of the screen around `word` (as zendra cuts it); sets
# E2E_HOTSPOT to "x y", the word's place in the image.
e2e_capture_band() {  # word, output png
  local x y left top
  read -r x y < <(word_position "$1")
  [ -n "${x:-}" ] || fail "no word $1 in the text window"
  left=$((x - 768 < 0 ? 0 : x - 768))
  top=$((y - 135 < 0 ? 0 : y - 135))
  import -window root -crop "1536x270+$left+$top" +repage "png:$2"
  E2E_HOTSPOT="$((x - left)) $((y - top))"
}

# `count` lookup uploads as zendra sends them (the capture `png` with E2E_HOTSPOT), `parallel`
# at a time, in one curl run that keeps its connections open as a client's pool does. Writes
# the streams to `dir`/1... and a line "status seconds-to-response-head" per upload to
# `dir`/results, in order.
e2e_upload_lookups() {  # token, png, count, parallel, dir
  local hx hy i
  read -r hx hy <<<"$E2E_HOTSPOT"
  mkdir -p "$5"
  # One block an upload: curl sends a form only with the first of several addresses.
  for i in $(seq "$3"); do
    ((i == 1)) || echo next
    printf '%s\n' silent show-error \
      "url = \"http://127.0.0.1:$E2E_SERVICE_PORT/zendra/v1/lookup/stream\"" \
      "header = \"Authorization: Bearer $1\"" "header = \"Accept: text/event-stream\"" \
      "form = \"hotspotX=$hx\"" "form = \"hotspotY=$hy\"" "form = \"targetLang=zh-CN\"" \
      "form = \"image=@$2;type=image/png;filename=capture.png\"" "max-time = 100" \
      "output = \"$5/$i\"" "write-out = \"$i %{http_code} %{time_starttransfer}\\n\""
  done >"$5/uploads"
  curl -sS -Z --parallel-immediate --parallel-max "$4" -K "$5/uploads" | sort -n | cut -d' ' -f2- >"$5/results" || true
}

# A fresh service on a free port of its own (for runs without zendra, which need no lock);
# sets E2E_SERVICE_PORT and E2E_SERVICE_PID.
e2e_start_service_any_port() {
  "$E2E_BIN/zendra-service" --listen 127.0.0.1:0 --database "$E2E_WORK/accounts.sqlite" \
    >"$E2E_WORK/service.out" 2>"$E2E_WORK/service.log" &
  E2E_SERVICE_PID=$!
  E2E_PIDS+=($E2E_SERVICE_PID)
  wait_for 60 grep -q "listening on" "$E2E_WORK/service.out" || fail "zendra-service did not start"
  E2E_SERVICE_PORT=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$E2E_WORK/service.out")
}

# Stops the zendra-service this run started (with e2e_start_service); its database stays, so
# e2e_start_service brings back the same accounts.
e2e_stop_service() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "zendra-service --listen"; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}

# Our own 1920x1080 X server without a window manager (for timings of a program alone).
e2e_start_bare_display() {
  exec {display_fd}> >(cat >"$E2E_WORK/display")
  Xvfb -displayfd "$display_fd" -screen 0 1920x1080x24 -nolisten tcp >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 10 test -s "$E2E_WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$E2E_WORK/display")"
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
