#!/usr/bin/env bash
# What bandrun's progress costs a render: one band of a 4000 x 4000 render of samples/chess.pov
# with +a0.3, carried out by `bandrun part` (its log, its progress file written by bandrender
# once a second and read by bandrun four times a second, the plain progress lines) against the
# same bandrender line started by hand without BANDRENDER_PROGRESS, in interleaved rounds
# (bench/paired_rounds.py: each timed run after an untimed one, the order turning each round).
# The figure is the median of the per-round ratios; target at most 1.03. Writes
# bench/bandrun_progress_results.md.
#
#   bench/bandrun_progress_bench.sh [build directory]
#
# SIZE (default 4000), PARTS (7), PART (2), SWITCHES (+a0.3 +wt1: one thread, so that the render
# lasts seconds and its progress file is rewritten many times), ROUNDS (11); BENCH_DIR: where
# the job goes (default a new directory under /var/tmp).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build}")
size=${SIZE:-4000} parts=${PARTS:-7} part=${PART:-2} rounds=${ROUNDS:-11}
switches=${SWITCHES:-+a0.3 +wt1}
results=$repo/bench/bandrun_progress_results.md
for program in bandjobs bandrun bandrender; do
  [ -x "$build/$program" ] || { echo "no $program in $build: build first" >&2; exit 1; }
done
command -v povray > /dev/null || { echo "missing povray" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandrun-progress-bench.XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$repo/samples/chess.pov" "$work/"
cd "$work"
# shellcheck disable=SC2086  # the switches are words
printf '%s\n%s\n%s\n' "$size" "$size" "$parts" |
  env -u GLUE -u SCENE "$build/bandjobs" chess bandrender povray $switches > /dev/null
render_line=$(grep -i '^bandrender ' "part$part.bat" | tr -d '\r')
read -r -a by_hand <<< "${render_line/#bandrender/$build/bandrender}"
flag=$(grep -io 'TGA[0-9]DONE.FLG' "part$part.bat" | head -1)

unset BANDRENDER_PROGRESS
/usr/bin/python3 - "$build/bandrun" "$part" "$flag" "${by_hand[@]}" > spec.json <<'PY'
import json, sys
bandrun, part, flag, by_hand = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
band = [word[2:] for word in by_hand if word.startswith("-o")][0]
json.dump({"commands": [
    {"name": "bandrun part", "argv": [bandrun, "part", part, "--no-glue"],
     "remove": [flag, band, f"part{part}.log"]},
    {"name": "bandrender alone", "argv": by_hand, "remove": [band]},
]}, sys.stdout)
PY
/usr/bin/python3 "$repo/bench/paired_rounds.py" "$rounds" spec.json > times.json
[ -s ".bandrun/part$part.progress" ] || { echo "bandrun's render wrote no progress file" >&2; exit 1; }
grep -q '^state=rendered$' ".bandrun/part$part.progress" ||
  { echo "the progress file does not end rendered" >&2; exit 1; }

read -r with_median without_median ratio low high < <(/usr/bin/python3 - <<'PY'
import json, statistics
times = json.load(open("times.json"))
with_progress, alone = times["bandrun part"]["times"], times["bandrender alone"]["times"]
ratios = sorted(a / b for a, b in zip(with_progress, alone))
print(f'{statistics.median(with_progress):.3f} {statistics.median(alone):.3f} '
      f'{statistics.median(ratios):.3f} {ratios[0]:.3f} {ratios[-1]:.3f}')
PY
)
{
  echo "# bandrun's progress: what it costs a render"
  echo
  echo "Written by \`bench/bandrun_progress_bench.sh\` on $(date -u +%Y-%m-%d) ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end)."
  echo
  echo "Band $part of $parts of a $size x $size render of samples/chess.pov with \`$switches\`, $rounds interleaved rounds:"
  echo "\`bandrun part $part --no-glue\` (its log, the progress file that bandrender rewrites once a second and bandrun reads four times a second, the plain progress lines, to /dev/null) against the same render line started by hand without \`BANDRENDER_PROGRESS\`."
  echo
  echo "| Command | Median wall time |"
  echo "|---|---|"
  echo "| bandrun part $part | $with_median s |"
  echo "| bandrender alone | $without_median s |"
  echo
  echo "Median of the per-round ratios, bandrun part / bandrender alone: **$ratio** (lowest $low, highest $high; target at most 1.03)."
} > "$results"
cat "$results"
