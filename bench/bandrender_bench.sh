#!/usr/bin/env bash
# Times bandrender against POV-Ray started by hand on the same (widened) rows with the same
# switches, for one band of a large render of samples/chess.pov, in one hyperfine run (and a
# second one in the other order, so that a drift of the machine's load shows); measures
# bandrender's own share apart from the renderer's (its peak memory, VmHWM, its CPU time and
# its wall time around the renderer's, bench/bandrender_own_share.py) and the renderer's peak
# memory with /usr/bin/time. Then, for one band of a larger render, the picture through a pipe
# against the file route that bandrender took before (built from FILE_ROUTE_REV into the
# bench's directory): the median of interleaved rounds (bench/paired_rounds.py), and the most
# bytes the band's directory held at one moment, polled every 10 ms with the files the
# processes hold open counted (tests/support/peak_bytes.py). Writes bench/bandrender_results.md.
#
#   bench/bandrender_bench.sh [path/to/bandrender]
#
# SIZE (default 4000: SIZE x SIZE pixels), PARTS (7) and PART (2): the band, as bandjobs plans
# it; SWITCHES (+a0.3): the user's switches; RUNS (10): timed runs per command; PIPE_SIZE
# (8000), PIPE_PARTS (9), PIPE_PART (2), PIPE_ROUNDS (5): the band and the rounds of the pipe
# comparison; FILE_ROUTE_REV (3406cc2): the commit of the file route; BENCH_DIR: where the
# pictures go (default a new directory under /var/tmp).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bandrender=$(realpath "${1:-$repo/build/bandrender}")
size=${SIZE:-4000} parts=${PARTS:-7} part=${PART:-2} runs=${RUNS:-10}
read -r -a switches <<<"${SWITCHES:-+a0.3}"
block=32
results=$repo/bench/bandrender_results.md

[ -x "$bandrender" ] || { echo "no bandrender at $bandrender: build first" >&2; exit 1; }
for tool in hyperfine /usr/bin/time povray jq /usr/bin/python3 cmake ninja git; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandrender-bench.XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$repo/samples/chess.pov" "$work/"
cd "$work"

# The band as bandjobs plans it: rows per band rounded half to even, the last band the rest.
band_height=$(/usr/bin/python3 -c "print(round($size / $parts))")
start=$(((part - 1) * band_height))
end=$((part == parts ? size : start + band_height))
# The rows bandrender asks for with antialiasing: whole blocks, at most the picture's end.
first=$((start / block * block))
last=$(((end + block - 1) / block * block))
((last > size)) && last=$size
extra=$((start - first + last - end))

by_hand="povray -D ${switches[*]} +W$size +H$size +Ichess.pov +FT +Ohand.tga +SR$((first + 1)) +ER$last +BS$block"
with_bandrender="$bandrender povray ${switches[*]} -w$size -h$size -ichess.pov -opart$part.tga -s$start -e$end"

echo "band $part of $parts: rows $start to $((end - 1)) ($((end - start)) rows), rendered $first to $((last - 1)) ($((last - first)) rows, $extra more)"
hyperfine --warmup 1 --runs "$runs" --export-json forward.json \
  -n "POV-Ray by hand" "$by_hand" -n bandrender "$with_bandrender"
hyperfine --warmup 1 --runs "$runs" --export-json backward.json \
  -n bandrender "$with_bandrender" -n "POV-Ray by hand" "$by_hand"

# The band image must be the band: header, then exactly its rows.
[ "$(stat -c %s "part$part.tga")" -eq $((18 + 3 * size * (end - start))) ] ||
  { echo "part$part.tga is not the band" >&2; exit 1; }

tree_peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
# shellcheck disable=SC2086  # the command lines are word lists
read -r bandrender_kb own_cpu own_wall renderer_wall < <(/usr/bin/python3 \
  "$repo/bench/bandrender_own_share.py" "$runs" $with_bandrender)
# shellcheck disable=SC2086
renderer_kb=$(tree_peak $by_hand)

stat_of() {  # file, command name, jq expression over the result
  jq -r --arg name "$2" ".results[] | select(.command == \$name) | $3" "$1"
}
seconds() { printf '%.3f' "$1"; }
row() {  # file, command name
  local median mean sd user system
  median=$(stat_of "$1" "$2" .median) mean=$(stat_of "$1" "$2" .mean)
  sd=$(stat_of "$1" "$2" .stddev) user=$(stat_of "$1" "$2" .user) system=$(stat_of "$1" "$2" .system)
  echo "| $2 | $(seconds "$median") s | $(seconds "$mean") s ± $(seconds "$sd") s | $(seconds "$user") s | $(seconds "$system") s |"
}
ratio() {  # file: bandrender's median over POV-Ray's, as an added percentage
  /usr/bin/python3 -c "print(f'{($(stat_of "$1" bandrender .median) / $(stat_of "$1" "POV-Ray by hand" .median) - 1) * 100:+.1f} %')"
}

{
  echo "# bandrender benchmark"
  echo
  echo "Written by \`bench/bandrender_bench.sh\` on $(date -u +%Y-%m-%d) ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; POV-Ray $(povray --version 2>&1 | sed -n 's/^POV-Ray \([0-9.]*\).*/\1/p' | head -1))."
  echo
  echo "One band of a $size x $size render of samples/chess.pov with \`${switches[*]}\`: band $part of $parts, rows $start to $((end - 1)) ($((end - start)) rows)."
  echo "With antialiasing bandrender renders whole blocks of $block rows: rows $first to $((last - 1)) ($((last - first)) rows), **$extra rows more** than the band ($(/usr/bin/python3 -c "print(f'{$extra / ($end - $start) * 100:.1f}')") %)."
  echo "POV-Ray by hand is given exactly the switches that bandrender gives it, on the same widened rows."
  echo
  echo "| Command | Median wall time | Mean ± σ | User | System |"
  echo "|---|---|---|---|---|"
  row forward.json "POV-Ray by hand"
  row forward.json bandrender
  echo
  echo "The same, bandrender first:"
  echo
  echo "| Command | Median wall time | Mean ± σ | User | System |"
  echo "|---|---|---|---|---|"
  row backward.json bandrender
  row backward.json "POV-Ray by hand"
  echo
  echo "Wall time that bandrender adds (median against median): $(ratio forward.json) in the first run, $(ratio backward.json) in the second (target under +5 %); the machine's load moves these far more than bandrender does, see its own share below."
  echo
  echo "bandrender's own share, median of $runs runs read from /proc every 0.5 ms: wall time $(seconds "$own_wall") s, of which the renderer ran $(seconds "$renderer_wall") s, so **$(/usr/bin/python3 -c "print(f'{($own_wall - $renderer_wall) * 1000:.0f} ms ({($own_wall / $renderer_wall - 1) * 100:+.1f} %)')")** around it (starting it, reading the picture from the pipe and cutting the band, flushing it to the disk); its own CPU time $(seconds "$own_cpu") s."
  echo
  echo "Peak memory: bandrender itself **$bandrender_kb kB** (VmHWM; target under 8 MB); POV-Ray $renderer_kb kB (maximum resident set, /usr/bin/time)."
} >"$results"
# The picture through a pipe against the file route, on a band of a larger picture.
pipe_size=${PIPE_SIZE:-8000} pipe_parts=${PIPE_PARTS:-9} pipe_part=${PIPE_PART:-2}
pipe_rounds=${PIPE_ROUNDS:-5} file_route_rev=${FILE_ROUTE_REV:-3406cc2}
mkdir -p file-route/source pipe file
git -C "$repo" archive "$file_route_rev" | tar -x -C file-route/source
cmake -S file-route/source -B file-route/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build file-route/build --target bandrender >/dev/null
file_route=$work/file-route/build/bandrender
pipe_height=$(/usr/bin/python3 -c "print(round($pipe_size / $pipe_parts))")
pipe_start=$(((pipe_part - 1) * pipe_height))
pipe_end=$((pipe_part == pipe_parts ? pipe_size : pipe_start + pipe_height))
pipe_band=$((18 + 3 * pipe_size * (pipe_end - pipe_start)))
band_line() {  # bandrender directory
  printf '%s\n' "$1" povray "${switches[@]}" "-w$pipe_size" "-h$pipe_size" "-i$work/chess.pov" \
    "-o$work/$2/part$pipe_part.tga" "-s$pipe_start" "-e$pipe_end"
}
/usr/bin/python3 - "$(band_line "$bandrender" pipe)" "$(band_line "$file_route" file)" \
  "$pipe_part" >routes.json <<'SPEC'
import json, sys
commands = []
for name, lines in (("pipe", sys.argv[1]), ("file", sys.argv[2])):
    argv = lines.split("\n")
    commands.append({"name": name, "argv": argv, "remove": [argv[-3][2:]]})
json.dump({"commands": commands}, sys.stdout)
SPEC
echo "pipe against file route: band $pipe_part of $pipe_parts of $pipe_size x $pipe_size, $pipe_rounds rounds"
/usr/bin/python3 "$repo/bench/paired_rounds.py" "$pipe_rounds" routes.json >route_times.json 2>routes.err
peak_of() {  # bandrender directory
  rm -f "$2"/*
  mapfile -t line < <(band_line "$1" "$2")
  /usr/bin/python3 "$repo/tests/support/peak_bytes.py" "$2.peak" "$work/$2" "${line[@]}" 2>>routes.err
  cat "$2.peak"
}
pipe_peak=$(peak_of "$bandrender" pipe)
file_peak=$(peak_of "$file_route" file)
cmp -s pipe/part$pipe_part.tga file/part$pipe_part.tga || { echo "the routes' bands differ" >&2; exit 1; }
route_median() { jq -r ".$1.median" route_times.json; }
route_times() { jq -r ".$1.times | map(. * 1000 | round / 1000 | tostring + \" s\") | join(\", \")" route_times.json; }
mib() { /usr/bin/python3 -c "print(f'{$1 / 1048576:.1f} MiB')"; }
{
  echo
  echo "## The picture through a pipe against the file route"
  echo
  echo "Band $pipe_part of $pipe_parts of a $pipe_size x $pipe_size render with \`${switches[*]}\`, rows $pipe_start to $((pipe_end - 1)): a band image of $pipe_band bytes ($(mib "$pipe_band")). The file route is bandrender at $file_route_rev: the renderer writes the whole picture into a hidden file beside the band, which is then cut. Both give the same band image."
  echo
  echo "| Route | Median of $pipe_rounds interleaved rounds | Each round | Peak bytes in the band's directory |"
  echo "|---|---|---|---|"
  echo "| pipe (\`+O-\`) | $(seconds "$(route_median pipe)") s | $(route_times pipe) | $pipe_peak ($(mib "$pipe_peak")) |"
  echo "| file | $(seconds "$(route_median file)") s | $(route_times file) | $file_peak ($(mib "$file_peak")) |"
  echo
  echo "The pipe's median against the file's: **$(/usr/bin/python3 -c "print(f'{($(route_median pipe) / $(route_median file) - 1) * 100:+.1f} %')")** (target within 5 %). Peak over the band image: pipe **$((pipe_peak - pipe_band)) bytes** (target at most 1 MiB), file $(mib $((file_peak - pipe_band)))."
} >>"$results"
cat "$results"
