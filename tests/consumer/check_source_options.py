#!/usr/bin/env python3
"""The library's sources compiled with a studio's fast-math options stop with the #error of
src/StrictSource.h that names the option, as its headers stop a unit they cannot keep strict.

Usage: check_source_options.py SOURCE_DIR GENERATED_INCLUDE_DIR COMPILER...

Each COMPILER (a command, options allowed: "clang++ --target=aarch64-linux-gnu") preprocesses
every source of tesk_core/src with each fast-math option that it shows by a macro: the first
error must come from tesk_core and name the option; without the option the source must
preprocess. Sources that compute no floating point are listed in INDEPENDENT and left alone (a
header may still stop them); any other source that does not stop fails the check.
"""
import glob
import os
import re
import subprocess
import sys

# Sources whose results do not depend on floating-point options: they compute none.
INDEPENDENT = {
    "FloatText.cpp": "a float's digits, from its bits in integers",
    "GdbScripts.cpp": "the debugger's script, as data",
    "KernelJumps.cpp": "jumps written as bytes",
    "Print.cpp": "text, its digits from FloatText.cpp or the standard library",
    "Random.cpp": "the performance counter",
    "String.cpp": "text",
}

# Per compiler family: the options, and what the error must name.
GNU = [(["-ffast-math"], "-ffast-math"), (["-ffast-math", "-fno-finite-math-only"], "-ffast-math"),
       (["-ffinite-math-only"], "-ffinite-math-only"),
       (["-fassociative-math", "-fno-signed-zeros", "-fno-trapping-math"], "-fassociative-math"),
       (["-freciprocal-math"], "-freciprocal-math"), (["-fno-signed-zeros"], "-fno-signed-zeros"),
       (["-funsafe-math-optimizations"], "-funsafe-math-optimizations")]
# clang shows these alone (and __ARM_FP_FAST on ARM64 also with -fno-finite-math-only).
CLANG = [(["-ffast-math"], "-ffast-math"), (["-ffinite-math-only"], "-ffinite-math-only")]
CLANG_ARM64 = CLANG + [(["-ffast-math", "-fno-finite-math-only"], "-ffast-math")]
ERROR = re.compile(r"(^|\s|:)(fatal )?error:")


def cases(compiler):
    if "clang" not in compiler:
        return GNU
    return CLANG_ARM64 if "aarch64" in compiler else CLANG


def preprocess(compiler, includes, source, options):
    command = compiler.split() + ["-std=c++17", "-E", *options, *("-I" + d for d in includes), source, "-o", os.devnull]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=600)
    errors = [line for line in result.stdout.decode(errors="replace").splitlines() if ERROR.search(line)]
    return result.returncode, errors


def main():
    source_dir, generated, *compilers = sys.argv[1:]
    includes = [os.path.join(source_dir, "tesk_core", "include"), generated]
    sources = sorted(glob.glob(os.path.join(source_dir, "tesk_core", "src", "*.cpp")))
    failures = []
    stopped = set()
    for compiler in compilers:
        for source in sources:
            name = os.path.basename(source)
            status, errors = preprocess(compiler, includes, source, [])
            if status != 0:
                failures.append("%s %s without fast-math options: %s" % (compiler, name, errors[:1] or status))
                continue
            if name in INDEPENDENT:
                continue
            for options, named in cases(compiler):
                status, errors = preprocess(compiler, includes, source, options)
                what = "%s %s %s" % (compiler, " ".join(options), name)
                if status == 0 or not errors or "tesk_core" not in errors[0] or named not in errors[0]:
                    failures.append("%s: expected the #error naming %s, got status %d and %s" %
                                    (what, named, status, errors[0] if errors else "no error"))
                else:
                    stopped.add(name)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("with each fast-math option that %s show, %s stop naming it; %s compute no floating point" %
          (", ".join(compilers), ", ".join(sorted(stopped)), ", ".join(sorted(INDEPENDENT))))


if __name__ == "__main__":
    main()
