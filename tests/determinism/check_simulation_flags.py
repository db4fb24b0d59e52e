#!/usr/bin/env python3
"""A game's simulation unit and the options that keep its own a * b + c unfused, through the
library's CMake target (tests/determinism/simulation_game), for g++ and clang++ at
-march=x86-64-v3 (compiled and disassembled only: no FMA CPU is needed).

Usage: check_simulation_flags.py CMAKE SOURCE_DIR WORK_DIR

Expected fused multiply-adds in the unit's object: some with no option; none with the unit's
own -ffp-contract=off for g++, but some for clang++, whose -ffp-contract=on from the package
comes after the unit's own options; none with the property TESK_CORE_OWN_FP_CONTRACT (the
recipe of docs/determinism.md) or with tesk_core::strict_floating_point linked after the
library, for either compiler.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FUSED = re.compile(r"\bvf(n)?m(add|sub)")
TARGETS = ("simulation_default", "simulation_own_options", "simulation_recipe", "simulation_strict_target")
EXPECTED = {
    "g++": {"simulation_default": True, "simulation_own_options": False, "simulation_recipe": False,
            "simulation_strict_target": False},
    "clang++": {"simulation_default": True, "simulation_own_options": True, "simulation_recipe": False,
                "simulation_strict_target": False},
}


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=900)
    output = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        sys.exit("FAIL: `%s` exited with %d:\n%s" % (" ".join(command), result.returncode, output[-4000:]))
    return output


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cmake, source, work = sys.argv[1:]
    failures = []
    for cxx in ("g++", "clang++"):
        if not shutil.which(cxx):
            failures.append("%s not found (scripts/setup.sh installs it)" % cxx)
            continue
        build = os.path.join(work, cxx.replace("+", "x"))
        shutil.rmtree(build, ignore_errors=True)
        run([cmake, "-S", os.path.join(HERE, "simulation_game"), "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_CXX_COMPILER=" + cxx, "-DCMAKE_CXX_FLAGS=-march=x86-64-v3", "-DTESK_SOURCE=" + source])
        run([cmake, "--build", build, "--target", *TARGETS])
        counts = {}
        for target in TARGETS:
            obj = os.path.join(build, "CMakeFiles", target + ".dir", "simulation.cpp.o")
            listing = run(["objdump", "-d", "--no-show-raw-insn", obj])
            counts[target] = len([line for line in listing.splitlines() if FUSED.search(line)])
            if (counts[target] > 0) != EXPECTED[cxx][target]:
                failures.append("%s %s: %d fused multiply-adds, expected %s" %
                                (cxx, target, counts[target], "some" if EXPECTED[cxx][target] else "none"))
        print("%s -march=x86-64-v3, fused multiply-adds in the simulation unit: %s" %
              (cxx, ", ".join("%s %d" % (target[len("simulation_"):], counts[target]) for target in TARGETS)))
    if failures:
        sys.exit("FAIL: " + "\nFAIL: ".join(failures))


if __name__ == "__main__":
    main()
