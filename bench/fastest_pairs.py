#!/usr/bin/env python3
"""The fastest CPU time of each side of pavo_bench's <Case>/pavo and <Case>/pixman pairs, and their
ratio, from JSON reports of runs with repetitions. On a shared machine the fastest of several
interleaved repetitions, pinned to one core, is the steadiest measure:

    taskset -c 3 build/Bench/bench/pavo_bench --benchmark_filter='^(AdditiveBlit|FieldPopupFrame)/' \\
        --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \\
        --benchmark_format=json > run.json
    bench/fastest_pairs.py run.json [other.json ...]
"""
import json
import sys


def fastest(path):
    """Case name -> side -> the fastest CPU time of its repetitions (in the report's unit)."""
    with open(path) as f:
        report = json.load(f)
    cases = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        case, _, side = b.get("run_name", b["name"]).rpartition("/")
        sides = cases.setdefault(case, {})
        sides[side] = min(sides.get(side, float("inf")), b["cpu_time"])
    return cases


def main(paths):
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    for path in paths:
        print(path)
        for case, sides in sorted(fastest(path).items()):
            if "pavo" in sides and "pixman" in sides:
                print(f"  {case:32s} pavo {sides['pavo']:12.3f}  pixman {sides['pixman']:12.3f}  "
                      f"ratio {sides['pavo'] / sides['pixman']:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
