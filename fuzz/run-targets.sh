#!/usr/bin/env bash
# Runs every fuzz target of a build for a while from its seed corpus.
# usage: fuzz/run-targets.sh [seconds per target] [build folder]
# Each corpus is copied to a temporary folder first, so the tree is never written.
# Fails on a crash, a hang (10 s on one input), a leak or any sanitizer report.
# Inputs may grow to 1 MiB, so deep or long files are reached.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build="${2:-build-fuzz}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tessfuzz-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for source in fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  name="${target%_fuzz}"
  exe="$build/fuzz/$target"
  if [ ! -x "$exe" ]; then
    echo "fuzz: $exe is missing (build the fuzz preset first)" >&2
    failed+=("$target")
    continue
  fi
  corpus="$work/$name"
  mkdir -p "$corpus" "$work/artifacts-$name"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  echo "fuzz: $target for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts-$name/" "$corpus" > "$work/$name.log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$work/$name.log" >&2
    for a in "$work/artifacts-$name"/*; do
      [ -f "$a" ] || continue
      echo "fuzz: $target input that failed ($(basename "$a")), base64:" >&2
      head -c 4096 "$a" | base64 >&2
    done
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$name.log" | tail -n 1 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
