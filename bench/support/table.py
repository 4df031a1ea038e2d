#!/usr/bin/env python3
"""One table of the benchmarks' JSON outputs: benchmark, size, time, floor, ratio.

A benchmark run with repetitions shows its medians; the ratio is the time over
the floor the benchmark measured in the same run (counter "floor", seconds).
"""
import json
import sys

SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def rows(path):
    with open(path) as f:
        runs = json.load(f).get("benchmarks", [])
    medians = {r["run_name"] for r in runs if r.get("aggregate_name") == "median"}
    for r in runs:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        if r.get("run_type") != "aggregate" and r["run_name"] in medians:
            continue
        yield r


def show(seconds):
    if seconds is None:
        return "-"
    for unit in ("s", "ms", "us"):
        if seconds >= SECONDS[unit]:
            return "%.3g %s" % (seconds / SECONDS[unit], unit)
    return "%.3g ns" % (seconds / SECONDS["ns"])


def main(paths):
    table = [("benchmark", "size", "time", "floor", "ratio")]
    for path in paths:
        for r in rows(path):
            time = r["real_time"] * SECONDS[r.get("time_unit", "ns")]
            floor = r.get("floor")
            name = r["run_name"]
            if r.get("run_type") == "aggregate":
                name += " (median of %d)" % r.get("repetitions", 0)
            table.append((name, r.get("label", ""), show(time), show(floor),
                          "%.2f" % (time / floor) if floor else "-"))
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    for row in table:
        print("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main(sys.argv[1:])
