#!/usr/bin/env python3
"""Measures the console launcher: throughput of a large output against the same data through
cat, and the delay from the game writing a line to the launcher's output showing it.

Usage: bench_launcher.py LAUNCHER FAKE_GAME [EMULATOR...] [--mib N] [--repeat N] [--lines N]

With an EMULATOR (cmake/wine-run.sh PREFIX) the programs are Windows executables run under
Wine. Not a test: the figures depend on the machine. Prints medians of the repetitions.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def clock_ns():
    # The fake game stamps its lines with the same clock (Wine's performance counter reads it).
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)


def timed_run(command, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def throughput(args, launcher, game, emulator):
    """MiB/s of game -> cat -> /dev/null and of game -> launcher -> /dev/null, start-up removed."""
    mib = str(args.mib)
    chunk = str(args.chunk)
    results = {}
    runs = {
        "game | cat": lambda: timed_run(["sh", "-c", '"$@" | cat', "sh"] + emulator + [game, "repeat", mib, chunk]),
        "launcher": lambda: timed_run(emulator + [launcher, "repeat", mib, chunk]),
    }
    startup = {
        "game | cat": lambda: timed_run(["sh", "-c", '"$@" | cat', "sh"] + emulator + [game, "silent"]),
        "launcher": lambda: timed_run(emulator + [launcher, "silent"]),
    }
    for name in runs:
        runs[name]()  # warm-up
        base = statistics.median(startup[name]() for _ in range(args.repeat))
        total = statistics.median(runs[name]() for _ in range(args.repeat))
        results[name] = (total, base, args.mib / max(total - base, 1e-9))
    return results


def delays(command, lines):
    """Delays in microseconds from the game's write to the line arriving here."""
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               bufsize=0)
    out = []
    buffered = b""
    while True:
        data = process.stdout.read(4096)
        now = clock_ns()
        if not data:
            break
        buffered += data
        while b"\n" in buffered:
            line, buffered = buffered.split(b"\n", 1)
            out.append((now - int(line)) / 1000.0)
    process.wait()
    if len(out) != lines:
        sys.exit("expected %d lines, got %d" % (lines, len(out)))
    return out[2:]  # the first lines include the start-up of the pipes' readers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("launcher")
    parser.add_argument("game")
    parser.add_argument("emulator", nargs="*")
    parser.add_argument("--mib", type=int, default=512)
    parser.add_argument("--chunk", type=int, default=65536, help="the game's write size")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--lines", type=int, default=200)
    args = parser.parse_args()
    windows = bool(args.emulator)
    exe = ".exe" if windows else ""

    temp = tempfile.mkdtemp(prefix="launcher-bench-")
    try:
        launcher = os.path.join(temp, "velmarith_win_console" + exe)
        game = os.path.join(temp, "velmarith" + exe)
        shutil.copy(args.launcher, launcher)
        shutil.copy(args.game, game)

        print("Throughput, %d MiB on stdout in %d-byte writes, to /dev/null, median of %d (%s):"
              % (args.mib, args.chunk, args.repeat, "Wine" if windows else "Linux"))
        for name, (total, base, rate) in throughput(args, launcher, game, args.emulator).items():
            print("  %-11s %7.0f MiB/s  (%.3f s, of which %.3f s start-up)" % (name, rate, total, base))

        print("Delay from the game's write to the line arriving, %d lines 10 ms apart, in us:" % args.lines)
        for name, program in (("game alone", game), ("launcher", launcher)):
            values = delays(args.emulator + [program, "timed", str(args.lines), "10"], args.lines)
            quantiles = statistics.quantiles(values, n=100, method="inclusive")
            print("  %-11s median %7.1f   p90 %7.1f   p99 %7.1f   max %7.1f"
                  % (name, statistics.median(values), quantiles[89], quantiles[98], max(values)))
    finally:
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    main()
