#!/usr/bin/env python3
"""One table of the benchmarks' JSON outputs.

A row per benchmark and floor: benchmark, size, time, floor, and the ratios of
the rounds that timed work and floor in turn (bench/support/Floor.h): their
median and range (5th to 95th percentile). The time is the work's median
where the benchmark gives it, else the benchmark's mean. Each program's rows
come under the machine's load average (1, 5 and 15 minutes) at its start;
the load at the start and end of the whole run comes first (arguments
--load-before/--load-after, the text of /proc/loadavg).
"""
import argparse
import json
import os

SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
COLUMNS = ("benchmark", "size", "time", "floor", "ratio", "range")


def runs(results):
    """The runs to show: medians of repeated benchmarks, else every run."""
    benchmarks = results.get("benchmarks", [])
    medians = {r["run_name"] for r in benchmarks if r.get("aggregate_name") == "median"}
    for r in benchmarks:
        if r.get("run_type") == "aggregate":
            if r.get("aggregate_name") == "median":
                yield r
        elif r["run_name"] not in medians:
            yield r


def show(seconds):
    if seconds is None:
        return "-"
    for unit in ("s", "ms", "us"):
        if seconds >= SECONDS[unit]:
            return "%.3g %s" % (seconds / SECONDS[unit], unit)
    return "%.3g ns" % (seconds / SECONDS["ns"])


def floors(run):
    """(name, floor seconds, ratio, low, high) of each floor of a run."""
    for key in sorted(k for k in run if k == "floor" or k.startswith("floor:")):
        suffix = key[len("floor"):]
        yield (suffix[1:], run[key], run.get("ratio" + suffix), run.get("ratio_lo" + suffix),
               run.get("ratio_hi" + suffix))


def rows(run):
    name = run["run_name"]
    time = run.get("median", run["real_time"] * SECONDS[run.get("time_unit", "ns")])
    size = run.get("label", "")
    found = list(floors(run))
    if not found:
        yield (name, size, show(time), "-", "-", "-")
    for floor_name, floor, ratio, low, high in found:
        yield (name + (" vs " + floor_name if floor_name else ""), size, show(time), show(floor),
               "%.2f" % ratio if ratio is not None else "-",
               "%.2f-%.2f" % (low, high) if low is not None else "-")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--load-before", default="")
    parser.add_argument("--load-after", default="")
    parser.add_argument("outputs", nargs="+")
    args = parser.parse_args()

    print("Load average (1, 5, 15 min) at the start: %s; at the end: %s" %
          (" ".join(args.load_before.split()[:3]), " ".join(args.load_after.split()[:3])))
    print("time: the work's median a call; ratio: the median of the rounds' ratios of work to floor;"
          " range: their 5th to 95th percentile (lowest to highest of up to ten rounds)")
    sections = []
    for path in args.outputs:
        with open(path) as f:
            results = json.load(f)
        load = results.get("context", {}).get("load_avg", [])
        title = "%s (load average %s)" % (os.path.basename(path).rsplit(".", 1)[0],
                                          " ".join("%.2f" % v for v in load))
        sections.append((title, [row for run in runs(results) for row in rows(run)]))
    table = [COLUMNS] + [row for _, section in sections for row in section]
    widths = [max(len(row[i]) for row in table) for i in range(len(COLUMNS))]

    def line(row):
        return "  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip()

    print(line(COLUMNS))
    for title, section in sections:
        print()
        print(title)
        for row in section:
            print(line(row))


if __name__ == "__main__":
    main()
