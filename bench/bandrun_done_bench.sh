#!/usr/bin/env bash
# Times bandrun deciding which parts of a 9-part 8000 x 8000 job are done: each band's header
# and size, its time against the batch file and the scene, its render record and fingerprint
# (the scene's content hashed, the renderer's build looked up), never a band's rows. The run
# is `bandrun glue --from-bands` over bands that are all done but part 9, whose record names
# another renderer, so every part is decided and nothing is glued. Writes
# bench/bandrun_results.md.
#
#   bench/bandrun_done_bench.sh [path/to/build]
#
# BENCH_DIR: where the job goes (default a new directory under /var/tmp). RUNS: timed runs.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
runs=${RUNS:-50}
results=$repo/bench/bandrun_results.md
for program in bandrun bandjobs; do
  [ -x "$build/$program" ] || { echo "no $program in $build: build first" >&2; exit 1; }
done
command -v hyperfine > /dev/null || { echo "missing hyperfine" >&2; exit 1; }
renderer=$(command -v povray) || { echo "missing povray: the fingerprint names it" >&2; exit 1; }

work=${BENCH_DIR:-$(mktemp -d /var/tmp/bandrun-bench.XXXXXX)}
trap 'rm -rf "$work"' EXIT
cp "$repo/samples/chess.pov" "$work/"
(cd "$work" && printf '8000\n8000\n9\n' | env -u GLUE -u SCENE "$build/bandjobs" chess > /dev/null)

# Each band as bandrender cuts it, its rows left sparse, and the record of its render.
python3 - "$work" "$(readlink -f "$renderer")" << 'PY'
import os, re, struct, sys
work, renderer = sys.argv[1], sys.argv[2]
status = os.stat(renderer)
identity = f"{renderer} {status.st_size} {int(status.st_mtime)}"
scene = open(os.path.join(work, "chess.pov"), "rb").read()
digest = 14695981039346656037
for byte in scene:
    digest = ((digest ^ byte) * 1099511628211) & (2**64 - 1)
os.makedirs(os.path.join(work, ".bandrun"), exist_ok=True)
for part in range(1, 10):
    text = open(os.path.join(work, f"part{part}.bat"), newline="").read()
    line = next(l for l in text.split("\r\n") if l.startswith("POVRAY"))
    width = int(re.search(r" -w(\d+)", line).group(1))
    first, end = (int(v) for v in re.search(r" -s(\d+) -e(\d+)", line).groups())
    with open(os.path.join(work, f"part{part}.tga"), "wb") as band:
        band.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, first, width, 8000, 24, 0x20))
        band.truncate(18 + 3 * width * (end - first))
    fields = {"computer": "bench", "process": "1", "start": "0", "state": "rendered",
              "line": " ".join(line.split()), "scene": f"{digest:016x}",
              "renderer": identity if part < 9 else "another build"}
    with open(os.path.join(work, ".bandrun", f"part{part}.record"), "w") as record:
        record.writelines(f"{name}={value}\n" for name, value in sorted(fields.items()))
PY

run="cd '$work' && '$build/bandrun' glue --from-bands > /dev/null 2>&1"
# It must refuse part 9 alone: the others decided done.
(cd "$work" && "$build/bandrun" glue --from-bands 2>&1 >/dev/null || true) | tee "$work/refusal"
[ "$(grep -c 'is not done' "$work/refusal")" = 1 ] && grep -q '^bandrun: part 9 is not done' "$work/refusal" ||
  { echo "the parts were not decided as they should be" >&2; exit 1; }

hyperfine --warmup 5 --runs "$runs" -i --export-markdown "$work/table.md" \
  -n "9 parts of 8000 x 8000 decided" "$run"

{
  echo "# bandrun: deciding which parts are done"
  echo
  echo "Measured by \`bench/bandrun_done_bench.sh\` on $(date -u +%Y-%m-%d): $(nproc) CPUs,"
  echo "$(uname -sr), the job on $(df -T "$work" | awk 'NR == 2 { print $2 }') (page cache warm),"
  echo "$runs timed runs after 5 warm-ups. Target: under 50 ms."
  echo
  cat "$work/table.md"
} > "$results"
cat "$results"
