#!/usr/bin/env python3
"""Which cheap render predicts what each block of rows costs: the whole picture rendered block by
block at full size (the truth: processor time of one POV-Ray thread each) against
  reduced   the picture at a quarter of each side, one strip per reduced block (bandrun balance)
  sampled   four rows from the middle of each block at full size
and POV-Ray's own counter of shadow rays in the reduced strips; and how even the best cut of the
blocks into 9 parts could be. Each estimate's per-block
shares are compared with the truth's by total variation distance (0: the same shares, 1: none
alike). Every cost is a render's processor time less that of a single-row render.

  bench/balance_estimate_check.py [SCENE] [WIDTH HEIGHT]    (samples/uneven.pov 2560 1440, +a0.3)
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

BLOCK = 32
scene = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                        os.path.join(os.path.dirname(__file__), "..", "samples", "uneven.pov"))
width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (2560, 1440)
work = tempfile.mkdtemp(prefix="balance-estimate-")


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


def best_imbalance(truth, parts=9):
    """Sum / (parts x largest) of the best cut of the blocks into `parts` runs of blocks."""
    low, high = max(truth), sum(truth)
    for _ in range(100):
        limit = (low + high) / 2
        used, taken = 1, 0.0
        for cost in truth:
            if taken + cost > limit:
                used, taken = used + 1, 0.0
            taken += cost
        low, high = (low, limit) if used <= parts else (limit, high)
    return sum(truth) / (parts * high)


def distance(estimate, truth):
    total_estimate, total_truth = sum(estimate) or 1, sum(truth) or 1
    return sum(abs(e / total_estimate - t / total_truth) for e, t in zip(estimate, truth)) / 2


blocks = [(first, min(height, first + BLOCK)) for first in range(0, height, BLOCK)]
cores = os.cpu_count() or 1
truth, _ = costs(width, height, blocks, BLOCK, max(1, cores // 3))
reduced_block = BLOCK // 4
reduced_height = (height + 3) // 4
reduced, shadow = costs((width + 3) // 4, reduced_height,
                        [(first, min(reduced_height, first + reduced_block))
                         for first in range(0, reduced_height, reduced_block)], reduced_block,
                        3 * cores)
sampled, _ = costs(width, height, [(first + BLOCK // 2 - 2, first + BLOCK // 2 + 2)
                                   for first, _ in blocks], 4, 3 * cores)
print(f"{scene}, {width} x {height}, +a0.3: {len(blocks)} blocks, {sum(truth):.1f} s of processor time;"
      f" the best cut into 9 parts on the blocks: imbalance {best_imbalance(truth):.3f}"
      " (of the work beyond a single row's)")
for name, estimate in (("reduced", reduced), ("reduced, shadow rays", shadow), ("sampled", sampled)):
    print(f"  {name:22} distance {distance(estimate[:len(truth)], truth):.3f}")
