#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for FUZZ_SECONDS (default 60) on its corpus in
# fuzz/corpus/<target without _fuzz>. Every target runs even when an earlier one found
# something; a crash, leak or hang fails the run (non-zero exit) and leaves its input in
# build/fuzz/artifacts/. FUZZ_TARGETS (a space-separated list of names) runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export QT_QPA_PLATFORM=offscreen
mkdir -p build/fuzz/artifacts
failed=()
for f in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$f" _fuzz)
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus"
  work=$(mktemp -d)
  log=build/fuzz/artifacts/$name.log
  echo "== fuzz $name for ${SECONDS_EACH}s"
  # New inputs go to a scratch folder: the committed corpus only changes by hand.
  if "$f" -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/"$name"- "$work" "$corpus" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" | tail -n 2 || true
  else
    echo "fuzz: $name found a fault; log in $log:"
    grep -E -A 30 '^==[0-9]+==ERROR|^SUMMARY|unanswered|ERROR: libFuzzer' "$log" | head -n 60 || tail -n 40 "$log"
    failed+=("$name")
  fi
  rm -rf "$work"
done
if ((${#failed[@]})); then
  echo "fuzz: findings in: ${failed[*]} (inputs in build/fuzz/artifacts/)"
  exit 1
fi
echo "fuzz: every target ran without findings"
