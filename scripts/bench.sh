#!/usr/bin/env bash
# Runs every benchmark of a build; each prints its baseline beside its subject.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}
for b in "$BUILD"/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
