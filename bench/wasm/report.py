#!/usr/bin/env python3
"""Turns the runs of tesk_core_wasm_bench into the WebAssembly table of docs/performance.md.

Usage: report.py --doc docs/performance.md --native RUN... --simd128 RUN... --scalar RUN...
                 [--machine TEXT] [--versions TEXT] [--rounds N]

Each RUN file is one run's output: its kernels' name, then per benchmark the median over its
rounds of the time per element in ns. A figure of the table is the median over the runs of one
build. The table replaces the text between "<!-- wasm results begin -->" and
"<!-- wasm results end -->".
"""
import argparse
import datetime
import statistics
import sys

BEGIN = "<!-- wasm results begin -->"
END = "<!-- wasm results end -->"

# The goals: the SIMD128 kernels' product and inverse at most this share of the scalar kernels'
# time and at most this multiple of native AVX's; each batch form at least as far ahead of its
# plain loop as natively.
SCALAR_SHARE = 0.35
AVX_MULTIPLE = 1.6
OPERATIONS = [("product", "4×4 product, independent calls"), ("product-chain", "4×4 product, each waiting for the last"),
              ("inverse", "`CalcInverse`, independent calls"), ("inverse-chain", "`CalcInverse`, each waiting for the last")]
BATCHES = [("product", "product-batch", "`Multiply( A, B, Out, N )`"), ("parent", "parent-batch", "`Multiply( M, B, Out, N )`"),
           ("transform", "transform-batch", "`Transform( M, V, Out, N )`"), ("inverse", "inverse-batch", "`Invert( M, Out, N )`")]


def read_runs(paths):
    """(kernels' name, {benchmark: median over the runs})."""
    results = {}
    kernels = set()
    for path in paths:
        with open(path) as f:
            lines = f.read().splitlines()
        if not lines or not lines[0].startswith("kernels "):
            sys.exit("%s: not a run of tesk_core_wasm_bench" % path)
        kernels.add(lines[0].split()[1].rstrip(","))
        for line in lines[1:]:
            words = line.split()
            if len(words) == 2:
                results.setdefault(words[0], []).append(float(words[1]))
    if len(kernels) != 1:
        sys.exit("runs on different kernels: %s" % ", ".join(sorted(kernels)))
    return kernels.pop(), {name: statistics.median(times) for name, times in results.items()}


def mark(ok):
    return "" if ok else " (goal missed)"


def table(native, simd128, scalar, args):
    (native_name, n), (simd_name, w), (scalar_name, s) = native, simd128, scalar
    lines = ["Machine: %s. %s. Kernels: native %s; under node %s and %s. Medians of %d runs of %d rounds each, "
             "ns per element; run on %s." % (args.machine, args.versions, native_name, simd_name, scalar_name,
                                             len(args.native), args.rounds, datetime.date.today().isoformat()),
             "",
             "| Operation | native %s | node %s | node %s | %s / %s (goal ≤ %.2f) | %s / native %s (goal ≤ %.1f) |"
             % (native_name, simd_name, scalar_name, simd_name, scalar_name, SCALAR_SHARE, simd_name, native_name,
                AVX_MULTIPLE),
             "|---|---:|---:|---:|---:|---:|"]
    for key, text in OPERATIONS:
        share = w[key] / s[key]
        multiple = w[key] / n[key]
        lines.append("| %s | %.2f | %.2f | %.2f | %.3f%s | %.2f%s |" % (text, n[key], w[key], s[key], share,
                                                                       mark(share <= SCALAR_SHARE), multiple,
                                                                       mark(multiple <= AVX_MULTIPLE)))
    lines += ["",
              "| Batch form | native plain loop | native batch | native batch / loop | node %s plain loop | "
              "node batch | node batch / loop (goal ≤ native's) |" % simd_name,
              "|---|---:|---:|---:|---:|---:|---:|"]
    for loop, batch, text in BATCHES:
        native_ratio = n[batch] / n[loop]
        wasm_ratio = w[batch] / w[loop]
        lines.append("| %s | %.2f | %.2f | %.3f | %.2f | %.2f | %.3f%s |" % (
            text, n[loop], n[batch], native_ratio, w[loop], w[batch], wasm_ratio, mark(wasm_ratio <= native_ratio)))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--doc", required=True)
    parser.add_argument("--native", nargs="+", required=True)
    parser.add_argument("--simd128", nargs="+", required=True)
    parser.add_argument("--scalar", nargs="+", required=True)
    parser.add_argument("--machine", default="this machine")
    parser.add_argument("--versions", default="")
    parser.add_argument("--rounds", type=int, default=0)
    args = parser.parse_args()
    text = table(read_runs(args.native), read_runs(args.simd128), read_runs(args.scalar), args)
    with open(args.doc) as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc:
        sys.exit("%s has no %s ... %s markers" % (args.doc, BEGIN, END))
    head, rest = doc.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(args.doc, "w") as f:
        f.write(head + BEGIN + "\n" + text + "\n" + END + tail)
    print(text)


if __name__ == "__main__":
    main()
