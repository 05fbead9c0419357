#!/usr/bin/env bash
# Times a whole bandjobs run (answers redirected, 9 parts) into an empty directory, where each
# batch file is built aside and named without a flush, and over an older job, where each one
# is flushed to the disk before it replaces the older file. Writes bench/bandjobs_results.md.
#
#   bench/bandjobs_bench.sh [path/to/bandjobs]
#
# BENCH_DIR: where the jobs go (default a new directory under /var/tmp: a disk, not a tmpfs,
# so that the flush costs what it costs). RUNS: timed runs per case (default 30).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bandjobs=${1:-$repo/build/bandjobs}
runs=${RUNS:-30}
results=$repo/bench/bandjobs_results.md
[ -x "$bandjobs" ] || { echo "no bandjobs at $bandjobs: build first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "missing hyperfine" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandjobs-bench.XXXXXX)}
mkdir -p "$work/new" "$work/older"
trap 'rm -rf "$work"' EXIT
printf '640\n480\n9\n' > "$work/answers"
run="env -u GLUE -u SCENE '$bandjobs' chess < '$work/answers' > /dev/null"

hyperfine --warmup 3 --runs "$runs" --export-markdown "$work/table.md" \
  --prepare "rm -f '$work'/new/*.bat" -n "new job (9 parts)" "cd '$work/new' && $run" \
  -n "over an older job (9 parts, each file flushed)" "cd '$work/older' && $run"

{
  echo "# bandjobs: whole-file batch files"
  echo
  echo "\`bench/bandjobs_bench.sh\` on $(nproc) cores, $(df -T "$work" | awk 'NR == 2 { print $2 }') under $work."
  echo
  cat "$work/table.md"
} > "$results"
cat "$results"
