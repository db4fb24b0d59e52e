#!/usr/bin/env python3
"""Where a run of tesk_core_test spends its instructions: Catch2's machinery or our math.

Usage: callgrind_split.py PROGRAM [ARGS...]
Runs PROGRAM under valgrind's callgrind and sums the instructions executed in each function
(exclusive counts, inlined code counted where its source lines are) by origin.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile


def origin(location):
    path = location.split(":")[0]
    if "catch.hpp" in path or "Catch::" in location:
        return "Catch2 (assertion machinery, reporters)"
    if "tesk_core/include/" in path or "tesk_core/src/" in path or "mmintrin.h" in path:
        if "String" in path:
            return "CString"
        return "tesk_core math (inlined or called, SSE2 intrinsics included)"
    if "test/matrix_test.cpp" in path:
        return "matrix test bodies (loops, locals)"
    if "test/text_test.cpp" in path:
        return "text test bodies"
    if "sincosf" in location or "libm" in location or re.search(r"\b(sinf|cosf)\b", location):
        return "libm (sinf, cosf)"
    if "strlen" in location:
        return "libc strlen (called by Catch2's StringRef)"
    if "libstdc++" in location or "/c++/" in path:
        return "libstdc++ (strings, streams)"
    if "libc.so" in location or "/string/" in path or "malloc" in location:
        return "libc (malloc, memcpy, ...)"
    if "ld-linux" in location or "/elf/" in path:
        return "dynamic loader"
    return "other"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + sys.argv[1:],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", "--auto=no", "--tree=none", out],
                              check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    total = 0
    groups = collections.Counter()
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)", line)
        if not match or match.group(2).startswith("=>"):
            continue
        count = int(match.group(1).replace(",", ""))
        if "PROGRAM TOTALS" in match.group(2):
            total = count
            continue
        groups[origin(match.group(2))] += count
    print("%-62s %15s %7s" % ("origin", "instructions", "share"))
    for name, count in groups.most_common():
        print("%-62s %15d %6.1f%%" % (name, count, 100.0 * count / total))
    print("%-62s %15d" % ("total", total))


if __name__ == "__main__":
    main()
