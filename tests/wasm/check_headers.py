#!/usr/bin/env python3
"""Every public header in one unit, compiled by Emscripten's clang at a studio's strict warnings
(the set that tests/consumer holds the other compilers to, -Weverything among it), for C++17, 20
and 23, with the SIMD128 kernels (-msimd128) and with the scalar forms (without it): no warning.

Usage: check_headers.py CXX INCLUDE_DIR... (the source tree's headers and the build's Version.h)
"""
import concurrent.futures
import glob
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "consumer"))
from check_consumer import CLANG_EVERYTHING, STANDARDS, STRICT_WARNINGS  # noqa: E402

KERNELS = [("simd128", ["-msimd128"]), ("scalar", [])]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cxx, includes = sys.argv[1], sys.argv[2:]
    headers = sorted({os.path.basename(path) for include in includes
                      for path in glob.glob(os.path.join(include, "tesk_core", "*.h"))})
    with tempfile.TemporaryDirectory() as work:
        unit = os.path.join(work, "every_header.cpp")
        with open(unit, "w") as out:
            out.writelines("#include <tesk_core/%s>\n" % header for header in headers)
            out.write("\nint main()\n{\n    return 0;\n}\n")
        jobs = [("%s, %s" % (standard, kernels), [cxx, "-std=" + standard, "-O2", *STRICT_WARNINGS, *CLANG_EVERYTHING,
                                                  *options, *("-I" + include for include in includes), "-c", unit,
                                                  "-o", os.path.join(work, "%s-%s.o" % (standard, kernels))])
                for standard in STANDARDS for kernels, options in KERNELS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(lambda job: (job[0], subprocess.run(job[1], stdout=subprocess.PIPE,
                                                                        stderr=subprocess.STDOUT, timeout=600)), jobs))
    failed = [(what, result) for what, result in results if result.returncode != 0 or result.stdout.strip()]
    for what, result in failed:
        sys.stderr.write("FAIL: %s: status %d\n%s\n" % (what, result.returncode, result.stdout.decode(errors="replace")))
    if failed:
        sys.exit(1)
    print("every public header (%s) clean with %s at %s" % (", ".join(headers), " ".join(STRICT_WARNINGS + CLANG_EVERYTHING),
                                                           "; ".join(what for what, _ in results)))


if __name__ == "__main__":
    main()
