#!/usr/bin/env python3
"""tesk_core/FloatEnvironment.h as cl compiles it, for x64 and ARM64, through clang-cl.

Usage: check_msvc_environment.py CLANG_CL LLVM_OBJDUMP INCLUDE_DIR STUBS_DIR WORK_DIR

No MSVC exists here and no Windows machine runs the objects: msvc_environment_use.cpp compiles
in MSVC mode at /W4 /WX /permissive- /O2 against the stub standard headers of tests/msvc (and
two more that clang's intrin.h and <atomic> need), and its code must touch the registers the
header names: MXCSR on x64 (and not the x87 control word, which cl's code does not use), FPCR
through _ReadStatusReg and _WriteStatusReg on ARM64.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
UNIT = os.path.join(HERE, "msvc_environment_use.cpp")

# What clang's intrin.h and the header's <atomic> take from the standard headers here.
EXTRA_STUBS = {
    "setjmp.h": "#pragma once\ntypedef int jmp_buf[16];\n",
    "atomic": "#pragma once\nnamespace std\n{\nenum memory_order\n{\n    memory_order_seq_cst = 5\n};\n"
              "inline void atomic_signal_fence( memory_order ) noexcept {}\n} // namespace std\n",
}

TARGETS = (
    ("x64", "x86_64-pc-windows-msvc", [r"\bstmxcsr\b", r"\bldmxcsr\b"], [r"\bfn?stcw\b", r"\bfldcw\b"]),
    ("ARM64", "aarch64-pc-windows-msvc", [r"\bmrs\s+x\d+, FPCR\b", r"\bmsr\s+FPCR, x\d+\b"], []),
)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=600)
    return result.returncode, result.stdout.decode(errors="replace")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    clang_cl, objdump, include_dir, stubs, work = sys.argv[1:]
    extra = os.path.join(work, "stubs")
    os.makedirs(extra, exist_ok=True)
    for name, text in EXTRA_STUBS.items():
        with open(os.path.join(extra, name), "w") as out:
            out.write(text)
    failures = []
    for name, triple, wanted, unwanted in TARGETS:
        obj = os.path.join(work, "environment_%s.obj" % name)
        status, output = run([clang_cl, "/nologo", "--target=" + triple, "/X", "-imsvc", stubs, "-imsvc", extra,
                              "/std:c++17", "/permissive-", "/W4", "/WX", "/O2", "/I", include_dir, "/c", "/Fo" + obj,
                              "--", UNIT])
        if status != 0 or output.strip():
            failures.append("%s: the unit does not compile cleanly (status %d):\n%s" % (name, status, output))
            continue
        status, listing = run([objdump, "-d", "--no-show-raw-insn", obj])
        if status != 0:
            failures.append("%s: %s -d failed:\n%s" % (name, objdump, listing))
            continue
        missing = [pattern for pattern in wanted if not re.search(pattern, listing)]
        stray = [pattern for pattern in unwanted if re.search(pattern, listing)]
        if missing or stray:
            failures.append("%s: instructions %s missing, %s present:\n%s" %
                            (name, missing or "none", stray or "none", listing[-3000:]))
            continue
        found = sorted(set(line.split("\t")[-2].strip() + " " + line.split("\t")[-1].strip()
                           for line in listing.splitlines()
                           if any(re.search(pattern, line) for pattern in wanted)))
        print("%s: compiles at /W4 /WX; the scope and the query use %s" % (name, "; ".join(found)))
    if failures:
        sys.exit("FAIL: " + "\nFAIL: ".join(failures))


if __name__ == "__main__":
    main()
