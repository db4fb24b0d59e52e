#!/usr/bin/env python3
"""No fused multiply-add instruction in the object code of our programs and library.

Usage: check_fused_instructions.py OBJDUMP FILE...

For a target that has them (x86-64 with FMA, ARM64, RISC-V with its F and D extensions): every
product and sum of the math is to be rounded on its own, so the code compiled from our sources
must hold none of vfmadd, vfmsub, vfnmadd, vfmaddsub, vfmsubadd (x86-64), fmadd, fmsub, fnmadd,
fmla, fmls (ARM64) or fmadd.s/.d, fmsub.s/.d, fnmadd.s/.d, fnmsub.s/.d (RISC-V, whose g++
contracts into them by default).
"""
import re
import subprocess
import sys

FUSED = re.compile(r"\s(vf(n)?m(add|sub)\w*|vfm(addsub|subadd)\w*|f(n)?m(add|sub)(\.[hsdq])?|fml[as])\s")


def main():
    objdump, *files = sys.argv[1:]
    if not files:
        sys.exit(__doc__)
    total = 0
    instructions = 0
    for path in files:
        listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], stdout=subprocess.PIPE, check=True,
                                 stdin=subprocess.DEVNULL).stdout.decode(errors="replace")
        lines = [line for line in listing.splitlines() if re.match(r"^\s+[0-9a-f]+:\s", line)]
        fused = [line for line in lines if FUSED.search(line + " ")]
        instructions += len(lines)
        total += len(fused)
        print("%-60s %7d instructions, %d fused" % (path, len(lines), len(fused)))
        for line in fused[:5]:
            print("    " + line.strip())
    if instructions == 0:
        sys.exit("FAIL: no instructions found: is %s the right objdump?" % objdump)
    if total:
        sys.exit("FAIL: %d fused multiply-add instructions" % total)
    print("no fused multiply-add in %d instructions" % instructions)


if __name__ == "__main__":
    main()
