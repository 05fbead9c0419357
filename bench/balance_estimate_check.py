#!/usr/bin/env python3
"""Which cheap render predicts what each block of rows costs: the whole picture rendered block by
block at full size (the truth: processor time of one POV-Ray thread each) against
  third     the picture at a third of each side, one strip per reduced block (bandrun balance)
  quarter   the same at a quarter of each side (bandrun balance before)
  sampled   four rows from the middle of each block at full size
and POV-Ray's own counter of shadow rays in the reduced strips; how even the best cut of the
blocks into 9 parts could be, and how even each estimate's own best cut makes the truth. Each estimate's per-block
shares are compared with the truth's by total variation distance (0: the same shares, 1: none
alike). Every cost is a render's processor time less that of a single-row render.

  bench/balance_estimate_check.py [SCENE] [WIDTH HEIGHT]    (samples/uneven.pov 2560 1440, +a0.3)
"""
import atexit
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

BLOCK = 32
arguments = sys.argv[1:]
best_ends_parts = int(arguments.pop(1)) if arguments[:1] == ["--best-ends"] else None
arguments = arguments[1:] if best_ends_parts else arguments
scene = os.path.abspath(arguments[0] if arguments else
                        os.path.join(os.path.dirname(__file__), "..", "samples", "uneven.pov"))
width, height = (int(arguments[1]), int(arguments[2])) if len(arguments) > 2 else (2560, 1440)
work = tempfile.mkdtemp(prefix="balance-estimate-")
atexit.register(shutil.rmtree, work, True)


def render(w, h, first, end, block, antialiased):
    """Processor time and shadow rays of one POV-Ray thread rendering rows first..end-1."""
    output = os.path.join(work, f"{w}-{first}-{antialiased}.tga")
    process = subprocess.Popen(
        ["povray", "-p", "-v", "-d", "+wt1", f"+w{w}", f"+h{h}", f"+I{scene}", "+ft", f"+O{output}",
         f"+SR{first + 1}", f"+ER{max(end, 2)}", f"+BS{block}", "+a0.3" if antialiased else "-a"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    messages = process.stderr.read().decode(errors="replace")
    _, _, usage = os.wait4(process.pid, 0)
    shadow = re.search(r"Shadow Ray Tests:\s+(\d+)", messages)
    return usage.ru_utime + usage.ru_stime, int(shadow[1]) if shadow else 0


def costs(w, h, ranges, block, at_once):
    with concurrent.futures.ThreadPoolExecutor(at_once) as pool:
        single = pool.submit(render, w, h, 0, 1, block, False)
        strips = [pool.submit(render, w, h, first, end, block, True) for first, end in ranges]
        single_cpu = single.result()[0]
        measured = [strip.result() for strip in strips]
    return [max(0.0, cpu - single_cpu) for cpu, _ in measured], [rays for _, rays in measured]


def best_cut(costs_, parts=9):
    """Where the parts end (in blocks) when the dearest part of `costs_` is as cheap as it can be."""
    def ends_within(limit):
        ends, taken = [], 0.0
        for block, cost in enumerate(costs_):
            if taken + cost > limit:
                ends.append(block)
                taken = 0.0
            taken += cost
        return ends + [len(costs_)]
    low, high = max(costs_), sum(costs_)
    for _ in range(100):
        limit = (low + high) / 2
        low, high = (low, limit) if len(ends_within(limit)) <= parts else (limit, high)
    return ends_within(high)


def imbalance_of(truth, ends, parts=9):
    """Sum / (parts x largest) of the truth cut at `ends`."""
    firsts = [0] + ends[:-1]
    return sum(truth) / (parts * max(sum(truth[first:end]) for first, end in zip(firsts, ends)))


def best_imbalance(truth, parts=9):
    """Sum / (parts x largest) of the best cut of the blocks into `parts` runs of blocks."""
    return imbalance_of(truth, best_cut(truth, parts), parts)


def distance(estimate, truth):
    total_estimate, total_truth = sum(estimate) or 1, sum(truth) or 1
    return sum(abs(e / total_estimate - t / total_truth) for e, t in zip(estimate, truth)) / 2


blocks = [(first, min(height, first + BLOCK)) for first in range(0, height, BLOCK)]
cores = os.cpu_count() or 1
truth, _ = costs(width, height, blocks, BLOCK, max(1, cores // 3))
if best_ends_parts:
    ends = [blocks[end - 1][1] for end in best_cut(truth, best_ends_parts)]
    print(" ".join(map(str, ends + [height] * (best_ends_parts - len(ends)))))
    sys.exit(0)


def reduced_costs(scale):
    """Per-block costs from strips of one reduced block each, spread over the rows they stand for."""
    reduced_block = (BLOCK + scale // 2) // scale
    reduced_height = (height + scale - 1) // scale
    strips = [(first, min(reduced_height, first + reduced_block))
              for first in range(0, reduced_height, reduced_block)]
    strip_costs, rays = costs((width + scale - 1) // scale, reduced_height, strips, reduced_block,
                              3 * cores)
    def per_block(values):
        rows = [0.0] * height
        for value, (first, end) in zip(values, strips):
            whole_first, whole_end = first * height // reduced_height, end * height // reduced_height
            for row in range(whole_first, whole_end):
                rows[row] = value / (whole_end - whole_first)
        return [sum(rows[first:end]) for first, end in blocks]
    return per_block(strip_costs), per_block(rays)


third, shadow = reduced_costs(3)
quarter, _ = reduced_costs(4)
sampled, _ = costs(width, height, [(first + BLOCK // 2 - 2, first + BLOCK // 2 + 2)
                                   for first, _ in blocks], 4, 3 * cores)
print(f"{scene}, {width} x {height}, +a0.3: {len(blocks)} blocks, {sum(truth):.1f} s of processor time;"
      f" the best cut into 9 parts on the blocks: imbalance {best_imbalance(truth):.3f}"
      " (of the work beyond a single row's)")
for name, estimate in (("third", third), ("quarter", quarter), ("third, shadow rays", shadow),
                       ("sampled", sampled)):
    print(f"  {name:22} distance {distance(estimate, truth):.3f},"
          f" its cut gives the truth an imbalance of {imbalance_of(truth, best_cut(estimate)):.3f}")
