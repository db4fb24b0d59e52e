#!/usr/bin/env python3
"""Runs the digest program and compares its lines with the committed expected digests.

Usage: check_digest.py EXPECTED [--march LEVEL] -- COMMAND...
Exits with 77 (skipped) when the build targets an instruction set this CPU does not have.
"""
import argparse
import subprocess
import sys

SKIP = 77

# CPU flags (as /proc/cpuinfo names them) that each -march level needs beyond x86-64.
LEVEL_FLAGS = {
    "x86-64-v2": {"sse4_1", "sse4_2", "ssse3", "popcnt", "cx16"},
    "x86-64-v3": {"sse4_1", "sse4_2", "ssse3", "popcnt", "cx16", "avx", "avx2", "fma", "bmi1", "bmi2", "f16c", "movbe"},
    "x86-64-v4": {"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl", "avx2", "fma"},
}


def cpu_flags():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("flags"):
                    return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("expected")
    parser.add_argument("--march", default="")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    needed = LEVEL_FLAGS.get(args.march, set())
    if needed:
        flags = cpu_flags()
        missing = sorted(needed - flags) if flags is not None else ["(no /proc/cpuinfo)"]
        if missing:
            print("skipped: this CPU lacks %s for -march=%s" % (", ".join(missing), args.march))
            sys.exit(SKIP)

    result = subprocess.run(args.command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            timeout=600)
    if result.returncode != 0:
        sys.stderr.buffer.write(result.stderr)
        print("FAIL: the digest program exited with %d" % result.returncode)
        sys.exit(1)
    actual = result.stdout.decode().replace("\r\n", "\n").splitlines()
    with open(args.expected) as f:
        expected = f.read().splitlines()
    if actual != expected:
        print("FAIL: digests differ from %s" % args.expected)
        for a, e in zip(actual, expected):
            print(("   " if a == e else "!! ") + a + ("" if a == e else "   expected: " + e))
        if len(actual) != len(expected):
            print("%d lines, expected %d" % (len(actual), len(expected)))
        sys.exit(1)
    print("\n".join(actual))


if __name__ == "__main__":
    main()
