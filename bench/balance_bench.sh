#!/usr/bin/env bash
# What bandrun balance gains on a cluster: samples/uneven.pov as a job of PARTS parts, one
# POV-Ray thread each, on a private single-node Slurm of PARTS processors
# (tests/support/slurm_cluster.sh), the equal-rows plan that bandjobs writes against the plan
# after `bandrun balance` and the ideal plan, in interleaved rounds (the order alternating, so
# that a drift of the machine's load falls on all three). The ideal plan is the best cut of the
# renderer's blocks that the picture rendered block by block at full size allows
# (balance_estimate_check.py --best-ends, which renders with +a0.3 and blocks of 32): what no
# estimate can beat, run under the same load. Each part's processor and wall time come from a
# bandrender wrapper in a private bin directory beside copies of bandrun and bandcat. Also timed: the
# estimate, one POV-Ray of one thread and one with every thread on the whole picture, and the
# balanced job on this computer alone (bandrun local). Writes bench/balance_results.md.
#
#   bench/balance_bench.sh [path/to/build]
#
# WIDTH x HEIGHT (2560 x 1440), PARTS (9), ROUNDS (3), SWITCHES (+a0.3).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build}")
width=${WIDTH:-2560} height=${HEIGHT:-1440} parts=${PARTS:-9} rounds=${ROUNDS:-3}
read -r -a switches <<<"${SWITCHES:-+a0.3}"
results=$repo/bench/balance_results.md
for program in bandjobs bandrun bandcat bandrender; do
  [ -x "$build/$program" ] || { echo "no $program in $build: build first" >&2; exit 1; }
done
for tool in /usr/bin/time povray slurmctld /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d /var/tmp/balance-bench.XXXXXX)
source "$repo/tests/support/slurm_cluster.sh"
trap 'stop_slurm_cluster; rm -rf "$work"' EXIT
start_slurm_cluster "$work/slurm" "$parts"

# bandrun finds bandrender beside itself: a wrapper there times each part's render.
mkdir -p "$work/bin" "$work/times"
cp "$build/bandrun" "$build/bandcat" "$work/bin/"
cat > "$work/bin/bandrender" <<WRAP
#!/bin/sh
band=\$(printf '%s\n' "\$@" | sed -n 's/^-o\(.*\)\.tga\$/\1/p')
exec /usr/bin/time -f '%U %S %e' -o "$work/times/\$(basename "\$PWD").\$band" "$build/bandrender" "\$@"
WRAP
chmod +x "$work/bin/bandrender"

# The job as bandjobs plans it: PARTS bands of equal rows.
mkdir "$work/equal"
cp "$repo/samples/uneven.pov" "$work/equal/"
(cd "$work/equal" && printf '%s\n%s\n%s\n' "$width" "$height" "$parts" |
  env -u GLUE -u SCENE "$build/bandjobs" uneven povray -p -v -d +wt1 "${switches[@]}" > /dev/null)
cp -r "$work/equal" "$work/balanced"
estimate_start=$(date +%s.%N)
(cd "$work/balanced" && "$work/bin/bandrun" balance) | tee "$work/balance.txt"
estimate_wall=$(python3 -c "print($(date +%s.%N) - $estimate_start)")

# The ideal plan: the equal plan's batch files with the best cut's -s/-e numbers.
read -r -a ideal_ends <<<"$(python3 "$repo/bench/balance_estimate_check.py" --best-ends "$parts" \
  "$work/equal/uneven.pov" "$width" "$height")"
cp -r "$work/equal" "$work/ideal"
for part in $(seq 1 "$parts"); do
  first=$((part > 1 ? ideal_ends[part - 2] : 0))
  sed -i -E "s/ -s[0-9]+ -e[0-9]+/ -s$first -e${ideal_ends[part - 1]}/" "$work/ideal/part$part.bat"
done
echo "ideal plan: part ends at rows ${ideal_ends[*]}"

# run_job PLAN ROUND: the job through Slurm; its wall time, then each part's times.
run_job() {
  local plan=$1 round=$2 dir="$work/$1-$2" start
  rm -rf "$dir" && cp -r "$work/$plan" "$dir"
  start=$(date +%s.%N)
  (cd "$dir" && "$work/bin/bandrun" slurm --wait > "$dir/slurm.txt" 2>&1) ||
    { echo "$plan round $round failed: $(tail -3 "$dir/slurm.txt")" >&2; exit 1; }
  echo "$plan $round wall $(python3 -c "print($(date +%s.%N) - $start)")" >> "$work/jobs.txt"
  cmp -s "$dir/uneven.TGA" "$work/equal-1/uneven.TGA" 2> /dev/null ||
    [ "$plan-$round" = equal-1 ] || echo "$plan round $round: the picture differs" >&2
}
for round in $(seq 1 "$rounds"); do
  if ((round % 2)); then order="equal balanced ideal"; else order="ideal balanced equal"; fi
  for plan in $order; do run_job "$plan" "$round"; done
done

# One POV-Ray on the whole picture: one thread (what the estimate is held against), then all.
full() {
  /usr/bin/time -f '%e %U %S' -o "$work/full.$1" povray -p -v -d "${switches[@]}" "+wt$1" \
    "+w$width" "+h$height" "+I$work/equal/uneven.pov" +ft "+O$work/full.tga" > /dev/null 2>&1
}
full 1
full "$(nproc)"
local_start=$(date +%s.%N)
cp -r "$work/balanced" "$work/local"
(cd "$work/local" && "$work/bin/bandrun" local > /dev/null 2>&1)
local_wall=$(python3 -c "print($(date +%s.%N) - $local_start)")

python3 - "$work" "$parts" "$rounds" "$estimate_wall" "$local_wall" "$(nproc)" \
  "$width x $height, ${switches[*]}" > "$results" <<'PY'
import glob, os, statistics, sys
work, parts, rounds, estimate_wall, local_wall, cores, picture = sys.argv[1:]
parts, rounds = int(parts), int(rounds)
def times(job):
    cpu, wall = [], []
    for part in range(1, parts + 1):
        user, system, elapsed = open(f"{work}/times/{job}.part{part}").read().split()[-3:]
        cpu.append(float(user) + float(system)); wall.append(float(elapsed))
    return cpu, wall
walls = {}
for line in open(f"{work}/jobs.txt"):
    plan, round_, _, wall = line.split()
    walls[(plan, int(round_))] = float(wall)
full1 = float(open(f"{work}/full.1").read().split()[0])
fullall = float(open(f"{work}/full.{cores}").read().split()[0])
print(f"# bandrun balance on a {parts}-processor Slurm (bench/balance_bench.sh)\n")
print(f"samples/uneven.pov, {picture}, {parts} parts of one POV-Ray thread, {rounds} interleaved rounds.")
print("Imbalance: sum of the parts' times / (parts x the largest); 1 is perfect.\n")
plans = ("equal", "balanced", "ideal")
print("| round | plan | CPU imbalance | wall imbalance | largest part CPU s | job wall s | each part's CPU s |")
print("|---|---|---|---|---|---|---|")
ratios, ideal_ratios, with_estimate = [], [], []
imbalance, longest = {plan: [] for plan in plans}, {plan: [] for plan in plans}
part_cpu = {plan: [[] for _ in range(parts)] for plan in plans}
for round_ in range(1, rounds + 1):
    for plan in plans:
        cpu, wall = times(f"{plan}-{round_}")
        ci = sum(cpu) / (parts * max(cpu)); wi = sum(wall) / (parts * max(wall))
        imbalance[plan].append(ci)
        longest[plan].append(max(wall))
        for part, seconds in enumerate(cpu):
            part_cpu[plan][part].append(seconds)
        print(f"| {round_} | {plan} | {ci:.3f} | {wi:.3f} | {max(cpu):.2f} | {walls[(plan, round_)]:.2f} |"
              f" {' '.join(f'{seconds:.1f}' for seconds in cpu)} |")
    ratios.append(walls[("balanced", round_)] / walls[("equal", round_)])
    ideal_ratios.append(walls[("ideal", round_)] / walls[("equal", round_)])
    with_estimate.append((walls[("balanced", round_)] + float(estimate_wall)) / walls[("equal", round_)])
print()
print(f"- CPU imbalance, median: equal rows {statistics.median(imbalance['equal']):.3f}, balanced {statistics.median(imbalance['balanced']):.3f}, ideal {statistics.median(imbalance['ideal']):.3f} (rounds: {', '.join(f'{i:.3f}' for i in imbalance['ideal'])})")
# The same band's processor time from round to round: the machine's own noise, which no plan moves.
spreads = [(max(each) - min(each)) / statistics.median(each)
           for plan in plans for each in part_cpu[plan] if statistics.median(each) > 1]
print(f"- one band's CPU time from round to round, (largest - smallest) / median over the bands of over 1 s: median {statistics.median(spreads):.2f}, largest {max(spreads):.2f}")
print(f"- job wall time balanced / equal rows: median {statistics.median(ratios):.3f} (rounds: {', '.join(f'{r:.3f}' for r in ratios)}); ideal / equal rows: median {statistics.median(ideal_ratios):.3f}")
part_ratios = [b / e for b, e in zip(longest["balanced"], longest["equal"])]
print(f"- the dearest part's wall time balanced / equal rows (the job without Slurm's own delays): median {statistics.median(part_ratios):.3f}")
print(f"- with the estimate's {float(estimate_wall):.2f} s added: median {statistics.median(with_estimate):.3f}")
print(f"- the estimate's wall time / one POV-Ray thread on the whole picture ({full1:.1f} s): {float(estimate_wall) / full1:.3f}")
print(f"- on this computer alone ({cores} cores): one POV-Ray with every thread {fullall:.1f} s, the balanced job's {parts} parts (bandrun local) {float(local_wall):.1f} s")
PY
cat "$results"
