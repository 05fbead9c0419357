#!/usr/bin/env bash
# Times bandcat against cp (the same bytes read and written), Pillow and ImageMagick on the
# same band files in the page cache, in one hyperfine run per picture, measures each tool's
# peak memory with /usr/bin/time, then times bandcat beside the copy floor in interleaved
# rounds (bench/bandcat_floor_bench.sh), and writes bench/RESULTS.md.
#
#   bench/bandcat_bench.sh [path/to/bandcat]
#
# BENCH_DIR: where the band files go (default a new directory under /var/tmp; it needs about
# 7.5 GB free and should be a disk, not a tmpfs). RUNS: timed runs per tool (default 7).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bandcat=${1:-$repo/build/bandcat}
runs=${RUNS:-7}
python=/usr/bin/python3   # Debian's, with python3-pil
convert=/usr/bin/convert  # ImageMagick's own, whatever else is earlier on PATH
results=$repo/bench/RESULTS.md

[ -x "$bandcat" ] || { echo "no bandcat at $bandcat: build first" >&2; exit 1; }
for tool in hyperfine /usr/bin/time "$python"; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done
"$python" -c 'import PIL' || { echo "Pillow missing (python3-pil)" >&2; exit 1; }
"$convert" -version 2> /dev/null | grep -q ImageMagick || { echo "$convert is not ImageMagick" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandcat-bench.XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The glued picture must be the bands' rows behind the first band's header.
check_picture() {
  { head -c 10 band1.tga; printf '\0\0'; dd if=band1.tga bs=1 skip=12 count=6 status=none
    local plain; for plain in "$@"; do tail -c +19 "$plain"; done; } | cmp -s - out.TGA ||
    { echo "bandcat's picture is wrong" >&2; exit 1; }
}

# bench_case TITLE WIDTH ROWS...: one picture glued from bands of ROWS rows each.
bench_case() {
  local title=$1 width=$2; shift 2
  local rows=("$@") count=$#
  rm -f ./*
  "$python" "$repo/bench/make_bands.py" . "$width" "${rows[@]}"
  local bands=() plains=() n
  for ((n = 1; n <= count; n++)); do bands+=(band$n.tga); plains+=(plain$n.tga); done
  cat ./*.tga whole.bin > /dev/null  # into the page cache

  local names=(bandcat cp Pillow ImageMagick)
  declare -A command=(
    [bandcat]="$bandcat out ${bands[*]}"
    [cp]="cp whole.bin copy.bin"
    [Pillow]="$python $repo/bench/paste_bands.py pillow.tga ${plains[*]}"
    [ImageMagick]="$convert ${plains[*]} -append magick.tga"
  )
  # A tool that cannot glue this picture at all is left out of the timing and said so.
  declare -A refused=() peak=()
  local name
  for name in "${names[@]}"; do
    rm -f out.TGA copy.bin pillow.tga magick.tga
    if /usr/bin/time -f %M -o rss.txt ${command[$name]} > /dev/null 2> failed.txt; then
      peak[$name]=$(( $(tail -1 rss.txt) / 1024 ))
    else
      refused[$name]=$(grep -v -e '^Command exited' -e '^[0-9]*$' failed.txt | head -1 | cut -c1-90)
    fi
    [ "$name" != bandcat ] || check_picture "${plains[@]}"
  done
  local timed=()
  for name in "${names[@]}"; do
    [ -n "${refused[$name]:-}" ] || timed+=(--command-name "$name" "${command[$name]}")
  done
  hyperfine -N --warmup 1 --runs "$runs" --export-json times.json \
    --prepare 'sh -c "rm -f out.TGA copy.bin pillow.tga magick.tga; sync"' "${timed[@]}" >&2

  {
    printf '\n### %s in %d bands (rows %s)\n\n' "$title" "$count" "${rows[*]}"
    printf '| Tool | Median wall time | Mean ± σ | Median vs bandcat | Peak RSS |\n|---|---|---|---|---|\n'
    for name in "${names[@]}"; do
      if [ -n "${refused[$name]:-}" ]; then
        local quote="'"
        printf '| %s | cannot glue it: "%s" | | | |\n' "$name" "${refused[$name]//\`/$quote}"
      else
        "$python" - "$name" "${peak[$name]}" <<'PY'
import json, sys
name, peak = sys.argv[1], sys.argv[2]
results = {r["command"]: r for r in json.load(open("times.json"))["results"]}
me, base = results[name], results["bandcat"]
print(f"| {name} | {me['median']:.3f} s | {me['mean']:.3f} s ± {me['stddev']:.3f} s"
      f" | {me['median'] / base['median']:.2f} x | {peak} MB |")
PY
      fi
    done
    "$python" - <<'PY'
import json
results = {r["command"]: r for r in json.load(open("times.json"))["results"]}
glue = results["bandcat"]["median"]
line = f"\nbandcat / cp: {glue / results['cp']['median']:.2f} x (target at most 1.2 x)"
if "Pillow" in results:
    line += f"; Pillow / bandcat: {results['Pillow']['median'] / glue:.1f} x (target at least 6 x)"
print(line + ".")
PY
  } >> "$results.new"
}

{
  printf '# bandcat benchmark\n\n'
  printf 'Measured by `bench/bandcat_bench.sh` on %s: %s CPUs, %s, band files on %s (page cache\n' \
    "$(date -u +%Y-%m-%d)" "$(nproc)" "$(uname -sr)" "$(df -T "$work" | awk 'NR == 2 { print $2 }')"
  printf 'warm), %s timed runs per tool after one warm-up, output removed and `sync` before each\n' "$runs"
  printf 'run. cp copies one file of the picture'"'"'s size. Pillow opens the plain per-band TGAs, pastes\n'
  printf 'them into a new image and saves it; ImageMagick is `%s` with `-append` (%s, with\n' \
    "$convert" "$("$convert" -version | head -1 | cut -d' ' -f2-3)"
  printf 'the resource policy of its package, /etc/ImageMagick-6/policy.xml).\n'
} > "$results.new"

bench_case "8000 x 8000" 8000 1000 1000 1000 1000 1000 1000 1000 1000
bench_case "20000 x 20000" 20000 1500 2900 2000 2600 1800 2400 2200 2300 2300
rm -rf "${work:?}"/*
BENCH_DIR="$work/floor" "$repo/bench/bandcat_floor_bench.sh" "$bandcat" >> "$results.new"
mv "$results.new" "$results"
cat "$results"
