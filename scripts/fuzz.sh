#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for FUZZ_SECONDS (default 60) on its corpus in
# fuzz/corpus/<target without _fuzz>; a crash fails the run and leaves its input in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export QT_QPA_PLATFORM=offscreen
for f in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$f" _fuzz)
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus" build/fuzz/artifacts
  work=$(mktemp -d)
  echo "== fuzz $name for ${SECONDS_EACH}s"
  "$f" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/artifacts/"$name"- "$work" "$corpus" 2>&1 | tail -n 3
  rm -rf "$work"
done
echo "fuzz: every target ran without findings"
