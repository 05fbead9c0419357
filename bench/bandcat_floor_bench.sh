#!/usr/bin/env bash
# Times bandcat beside the copy floor (bench/copy_floor.sh: fallocate, then dd in 1 MiB blocks
# of a file of the picture's size) and cp on the same files in the page cache, in interleaved
# rounds (bench/paired_rounds.py: each timed run after an untimed one, commands started
# directly), checks bandcat's picture byte for byte, and prints a Markdown section: the medians,
# the median of the per-round ratios, and the peak memory. The replacement of an older picture,
# with its flush to the disk, is timed in rounds of its own.
#
#   bench/bandcat_floor_bench.sh [path/to/bandcat]
#
# ROUNDS: interleaved rounds per picture (default 51); REPLACE_ROUNDS: rounds of the
# replacement (default 11); SIZES: which pictures (default "1920 8000 20000"); BENCH_DIR: where the files go (default a new directory under
# /var/tmp; about 4 GB free, on a disk rather than a tmpfs).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bandcat=$(realpath "${1:-$repo/build/bandcat}")
rounds=${ROUNDS:-51}
replace_rounds=${REPLACE_ROUNDS:-11}
python=/usr/bin/python3
[ -x "$bandcat" ] || { echo "no bandcat at $bandcat: build first" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandcat-floor.XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# spec NAME=ARGV... with removals: writes the command list that paired_rounds.py takes.
spec() {
  "$python" - "$@" <<'PY'
import json, sys
commands = []
for entry in sys.argv[1:]:
    name, argv, remove = entry.split("|")
    commands.append({"name": name, "argv": argv.split(), "remove": remove.split()})
json.dump({"commands": commands}, sys.stdout)
PY
}

floor_case() {
  local title=$1 width=$2; shift 2
  local rows=("$@") count=$# n
  rm -rf ./*
  "$python" "$repo/bench/make_bands.py" . "$width" "${rows[@]}"
  rm -f plain*.tga
  local bands=() length
  for ((n = 1; n <= count; n++)); do bands+=("band$n.tga"); done
  length=$(stat -c %s whole.bin)
  cat ./*.tga whole.bin > /dev/null  # into the page cache

  # The picture must be the first band's header (y-origin 0) and every band's rows.
  "$bandcat" out "${bands[@]}" > /dev/null
  { head -c 10 band1.tga; printf '\0\0'; dd if=band1.tga bs=1 skip=12 count=6 status=none
    for band in "${bands[@]}"; do tail -c +19 "$band"; done; } | cmp -s - out.TGA ||
    { echo "bandcat's picture is wrong" >&2; exit 1; }

  spec "bandcat|$bandcat out ${bands[*]}|out.TGA" \
       "floor|$repo/bench/copy_floor.sh whole.bin floor.bin $length|floor.bin" \
       "cp|/usr/bin/cp whole.bin copy.bin|copy.bin" > new.json
  spec "replacing|$bandcat out ${bands[*]}|" > replace.json
  "$python" "$repo/bench/paired_rounds.py" "$rounds" new.json > new_times.json
  "$bandcat" out "${bands[@]}" > /dev/null
  "$python" "$repo/bench/paired_rounds.py" "$replace_rounds" replace.json > replace_times.json
  # Peak memory: GNU time around each command, the largest of three runs (in KiB).
  local name argv peaks=()
  for name in bandcat floor cp; do
    case $name in
      bandcat) argv=("$bandcat" out "${bands[@]}") ;;
      floor) argv=("$repo/bench/copy_floor.sh" whole.bin floor.bin "$length") ;;
      cp) argv=(/usr/bin/cp whole.bin copy.bin) ;;
    esac
    local most=0 _ kib
    for _ in 1 2 3; do
      rm -f out.TGA floor.bin copy.bin
      /usr/bin/time -f %M -o rss.txt "${argv[@]}" > /dev/null
      kib=$(tail -n 1 rss.txt)
      [ "$kib" -gt "$most" ] && most=$kib
    done
    peaks+=("$name=$most")
  done
  rm -f out.TGA floor.bin copy.bin

  "$python" - "$title" "$count" "${rows[*]}" "$rounds" "$replace_rounds" "${peaks[@]}" <<'PY'
import json, statistics, sys
title, count, rows, rounds, replace_rounds = sys.argv[1:6]
peak = {entry.split("=")[0]: int(entry.split("=")[1]) for entry in sys.argv[6:]}
new = json.load(open("new_times.json"))
replace = json.load(open("replace_times.json"))["replacing"]
glue = new["bandcat"]
def ratio(other):
    return statistics.median(g / o for g, o in zip(glue["times"], new[other]["times"]))
print(f"\n### {title} in {count} bands (rows {rows})\n")
print("| Command | Median wall time | Median of per-round ratios, bandcat / it | Peak RSS |")
print("|---|---|---|---|")
for name in ("bandcat", "floor", "cp"):
    r = "" if name == "bandcat" else f"{ratio(name):.3f} x"
    print(f"| {name} | {new[name]['median'] * 1000:.1f} ms | {r} | {peak[name] / 1024:.1f} MB |")
print(f"\nbandcat / floor: {ratio('floor'):.3f} x; bandcat / cp: {ratio('cp'):.3f} x "
      f"({rounds} rounds).")
print(f"Replacing an older picture (flushed to the disk before the rename, {replace_rounds} rounds):"
      f" {replace['median'] * 1000:.1f} ms median, {replace['median'] / glue['median']:.2f} x a"
      f" new picture.")
PY
}

printf '\n## bandcat beside the copy floor\n\n'
printf 'Measured by `bench/bandcat_floor_bench.sh` on %s: %s CPUs, %s, files on %s (page cache\n' \
  "$(date -u +%Y-%m-%d)" "$(nproc)" "$(uname -sr)" "$(df -T "$work" | awk 'NR == 2 { print $2 }')"
printf 'warm). Interleaved rounds, each timed run after an untimed one and after its output was\n'
printf 'removed (a new picture: no flush); commands started directly. The floor is\n'
printf '`bench/copy_floor.sh`: `fallocate` of the picture'"'"'s length, then `dd bs=1M conv=notrunc`\n'
printf 'from one file of that length; cp copies that file. Peak RSS by GNU time, the largest of\n'
printf 'three runs (the floor'"'"'s is that of its largest process, dd).\n'
for size in ${SIZES:-1920 8000 20000}; do
  case $size in
    1920) floor_case "1920 x 1080" 1920 120 120 120 120 120 120 120 120 120 ;;
    8000) floor_case "8000 x 8000" 8000 1000 1000 1000 1000 1000 1000 1000 1000 ;;
    20000) floor_case "20000 x 20000" 20000 1500 2900 2000 2600 1800 2400 2200 2300 2300 ;;
  esac
done
