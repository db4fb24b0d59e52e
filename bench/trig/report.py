#!/usr/bin/env python3
"""Turns the runs of tesk_core_trig_bench into the trigonometry table of docs/performance.md.

Usage: report.py --doc docs/performance.md --gcc RUN... --clang RUN... --mingw RUN...
                 [--machine TEXT] [--compilers TEXT] [--rounds N]

Each RUN file is one run's output: per benchmark the medians over its rounds of ours, of the C
runtime's and of the ratio formed within each round. A figure of the table is the median of
those over the runs of one build. The table replaces the text between "<!-- trig results
begin -->" and "<!-- trig results end -->".
"""
import argparse
import datetime
import statistics
import sys

BEGIN = "<!-- trig results begin -->"
END = "<!-- trig results end -->"


def read_runs(paths):
    """{(benchmark, angles): [(ours, runtime, ratio), ...]} in the order of the first run."""
    results = {}
    order = []
    for path in paths:
        with open(path) as f:
            lines = f.read().splitlines()
        for line in lines[1:]:
            words = line.split()
            if len(words) != 6:
                continue
            key = (words[0] + " " + words[1], words[2])
            if key not in results:
                results[key] = []
                order.append(key)
            results[key].append(tuple(float(w) for w in words[3:]))
    if not results:
        sys.exit("no results in %s" % ", ".join(paths))
    return order, results


def medians(values):
    return tuple(statistics.median(v[i] for v in values) for i in range(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--doc", required=True)
    parser.add_argument("--gcc", nargs="+", required=True)
    parser.add_argument("--clang", nargs="+", required=True)
    parser.add_argument("--mingw", nargs="+", required=True)
    parser.add_argument("--machine", default="")
    parser.add_argument("--compilers", default="")
    parser.add_argument("--rounds", default="")
    args = parser.parse_args()

    builds = [("g++, glibc", args.gcc), ("clang++, glibc", args.clang), ("MinGW-w64 under Wine, its runtime", args.mingw)]
    tables = [(title, read_runs(paths), len(paths)) for title, paths in builds]
    order = tables[0][1][0]
    lines = []
    if args.machine or args.compilers:
        lines.append("Measured %s on %s. Compilers: %s. Medians of %s runs of %s rounds each; ns per call." %
                     (datetime.date.today().isoformat(), args.machine, args.compilers, tables[0][2], args.rounds))
        lines.append("")
    header = "| Function | Form | Angles |"
    rule = "|---|---|---|"
    for title, _, _ in tables:
        header += " ours ns, %s | C runtime ns | ours / C runtime |" % title
        rule += "---:|---:|---:|"
    lines.append(header)
    lines.append(rule)
    for key in order:
        function, form = key[0].split()
        row = "| `%s` | %s | %s |" % ({"sin": "Sin", "cos": "Cos", "sincos": "SinCos"}[function], form, key[1])
        for _, (_, results), _ in tables:
            if key in results:
                ours, runtime, ratio = medians(results[key])
                row += " %.2f | %.2f | %.2f |" % (ours, runtime, ratio)
            else:
                row += " | | |"
        lines.append(row)

    with open(args.doc) as f:
        text = f.read()
    begin = text.find(BEGIN)
    end = text.find(END)
    if begin < 0 or end < begin:
        sys.exit("%s lacks the markers %s and %s" % (args.doc, BEGIN, END))
    text = text[: begin + len(BEGIN)] + "\n" + "\n".join(lines) + "\n" + text[end:]
    with open(args.doc, "w") as f:
        f.write(text)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
