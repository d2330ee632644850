#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over its seeds in tests/fuzz/corpus/
# and then on mutated inputs for a while.
#
#   scripts/run_fuzz.sh BUILD_DIR SECONDS_EACH [JOBS] [RUNS_EACH]
#
# New inputs go to BUILD_DIR/fuzz-corpus/<target>/ (the committed seeds stay
# as they are), emptied first unless FUZZ_KEEP_CORPUS=1, so that a short run
# reads the seeds alone; a crash leaves its input in BUILD_DIR/fuzz-artifacts/. Prints
# one line per target with its executions and exits non-zero when a target
# failed.
set -uo pipefail

build=${1:?build dir}
seconds=${2:?seconds per target}
jobs=${3:-2}
runs=${4:--1}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus_root=$root/tests/fuzz/corpus

targets=()
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

mkdir -p "$build/fuzz-logs" "$build/fuzz-artifacts"

# The longest input of a target: hundreds of KB where a file or a trace line
# can hold deep nesting or long lines (libFuzzer's own default is 4 KB).
max_len() {
  case $1 in
    load_fuzz | load_split_fuzz | paste_fuzz | detect_fuzz | cdr_import_fuzz) echo 524288 ;;
    filter_set_fuzz | alias_fuzz | preferences_fuzz) echo 524288 ;;
    server_description_fuzz | update_feed_fuzz) echo 262144 ;;
    *) echo 65536 ;;
  esac
}

run_one() {
  local t=$1 exe=$build/tests/fuzz/$1
  local log=$build/fuzz-logs/$t.log new=$build/fuzz-corpus/$t
  [ "${FUZZ_KEEP_CORPUS:-0}" = 1 ] || rm -rf "$new"
  mkdir -p "$new" "$corpus_root/$t"
  if [ ! -x "$exe" ]; then
    echo "fuzz $t: FAILED (no program $exe)"
    return 1
  fi
  # The seeds are read first, then mutated until the time or the runs are spent.
  "$exe" -max_total_time="$seconds" -runs="$runs" -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
    "$new" "$corpus_root/$t" >"$log" 2>&1
  local rc=$?
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -ne 0 ]; then
    echo "fuzz $t: FAILED after ${execs:-?} runs (log: $log)"
    grep -m1 -E "ERROR: |runtime error|==ERROR|deadly signal" "$log" | sed 's/^/    /'
    return 1
  fi
  echo "fuzz $t: ${execs:-?} runs, seeds $(ls "$corpus_root/$t" | wc -l), no crash"
}
export -f run_one max_len
export build seconds runs corpus_root

results=$(printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {})
rc=$?
printf '%s\n' "$results"
failed=$(printf '%s\n' "$results" | grep -c ': FAILED')
echo "fuzz: $(( ${#targets[@]} - failed )) passed, $failed failed"
[ $rc -eq 0 ] && [ "$failed" -eq 0 ]
