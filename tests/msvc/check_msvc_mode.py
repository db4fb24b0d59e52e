#!/usr/bin/env python3
"""The math headers in MSVC mode, with clang-cl: clean at /W4 /WX, and no fused multiply-add.

Usage: check_msvc_mode.py CLANG_CL LLVM_OBJDUMP INCLUDE_DIR GENERATED_INCLUDE_DIR WORK_DIR

1. Each of Vector.h, Quaternion.h, Matrix3f.h, Matrix4f.h, Batch.h and Random.h on its own, and
   header_use.cpp (every inline operation of them), compile with no diagnostic at
   /std:c++17 /permissive- /W4 /WX.
2. header_use.cpp at /O2 /arch:AVX2, with no floating-point option, holds no fused
   multiply-add instruction; the same unit against a copy of the headers whose
   impl/StrictFloatBegin.h and impl/StrictFloatEnd.h are emptied, built with /fp:fast and
   -ffp-contract=fast, holds some, which shows that the count sees fused instructions where
   there are any.

No MSVC or Windows SDK headers exist here: the standard headers come from stubs/ beside this
script (only what the math headers use), and /X keeps any other include path out; clang's own
intrinsics headers stay. The units are compiled (/c), never linked.
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STUBS = os.path.join(HERE, "stubs")
USE_UNIT = os.path.join(HERE, "header_use.cpp")
HEADERS = ["Vector.h", "Quaternion.h", "Matrix3f.h", "Matrix4f.h", "Batch.h", "Random.h"]

# The count the project uses everywhere (grep -cE on llvm-objdump -d): lines that name
# vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub* or vfmsubadd*.
FUSED = re.compile(r"vf(n)?m(add|sub)")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s")
LABEL = re.compile(r"^[0-9a-f]+ <(.*)>:$")

COMMON = ["/nologo", "--target=x86_64-pc-windows-msvc", "/X", "-imsvc", STUBS, "/std:c++17", "/permissive-"]
WARNINGS = ["/W4", "/WX"]
# The optimised build in which clang-cl contracts a * b + c unless the code forbids it; no
# /fp: option and no -ffp-contract, so the headers alone decide.
OPTIMISED = ["/O2", "/arch:AVX2"]

# Variables through which clang-cl, like cl, would take more options or include paths from the
# environment: the check runs without them, whatever shell started it.
ENVIRONMENT_OPTIONS = ["CL", "_CL_", "INCLUDE", "EXTERNAL_INCLUDE"]


def environment():
    env = dict(os.environ)
    for name in ENVIRONMENT_OPTIONS:
        env.pop(name, None)
    return env


def run(command):
    print("$ " + " ".join(command), flush=True)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            env=environment(), timeout=600)
    return result.returncode, result.stdout.decode(errors="replace")


def compile_unit(clang_cl, include_dirs, options, source, obj):
    includes = []
    for path in include_dirs:
        includes += ["/I", path]
    if os.path.exists(obj):
        os.remove(obj)
    # "--": on Linux a source path such as /work/... would otherwise be read as an option.
    return run([clang_cl] + COMMON + includes + options + ["/c", "/Fo" + obj, "--", source])


def disassemble(objdump, obj):
    status, listing = run([objdump, "-d", "--no-show-raw-insn", obj])
    if status != 0:
        return None, listing
    return listing, ""


def fused_by_function(listing):
    """The fused instructions of a listing, each with the symbol it lies in."""
    function = "?"
    found = []
    instructions = 0
    for line in listing.splitlines():
        label = LABEL.match(line)
        if label:
            function = label.group(1)
        elif INSTRUCTION.match(line):
            instructions += 1
            if FUSED.search(line):
                found.append((function, line.strip()))
    return instructions, found


def report_fused(found):
    counts = {}
    for function, _ in found:
        counts[function] = counts.get(function, 0) + 1
    for function, count in sorted(counts.items(), key=lambda item: -item[1]):
        print("    %3d in %s" % (count, function))
    for function, line in found[:5]:
        print("        %s" % line)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    clang_cl, objdump, include_dir, generated_dir, work = sys.argv[1:]
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    failures = []
    include_dirs = [include_dir, generated_dir]

    with open(USE_UNIT, encoding="utf-8") as source:
        used = re.findall(r"^[A-Za-z][\w:<>&* ]*?\b(Use\w+)\(", source.read(), re.M)
    if not used:
        failures.append("no Use... functions found in %s" % USE_UNIT)

    # The warning options must be able to fail a unit: an unused parameter is warning C4100 of
    # cl at /W4 (clang's -Wunused-parameter, which /W3 does not enable).
    print("== /W4 /WX turn a level-4 warning into an error")
    canary = os.path.join(work, "level4_warning.cpp")
    with open(canary, "w", encoding="utf-8") as out:
        out.write("int LevelFourWarning( int Unused ) { return 0; }\n")
    status, output = compile_unit(clang_cl, [], WARNINGS, canary, os.path.join(work, "level4_warning.obj"))
    sys.stdout.write(output)
    if status == 0 or "unused-parameter" not in output:
        failures.append("an unused parameter did not fail the compile at /W4 /WX (status %d)" % status)

    print("== each header on its own, and header_use.cpp, at /W4 /WX /permissive- /std:c++17")
    units = []
    for header in HEADERS:
        unit = os.path.join(work, "alone_" + header.replace(".h", ".cpp"))
        with open(unit, "w", encoding="utf-8") as out:
            out.write('#include "tesk_core/%s"\n' % header)
        units.append((header, unit))
    units.append(("header_use.cpp", USE_UNIT))
    for name, unit in units:
        obj = os.path.join(work, "warnings_" + os.path.splitext(os.path.basename(unit))[0] + ".obj")
        status, output = compile_unit(clang_cl, include_dirs, WARNINGS, unit, obj)
        sys.stdout.write(output)
        if status != 0 or output.strip():
            diagnostics = [line for line in output.splitlines() if ": error:" in line or ": warning:" in line]
            failures.append("%s does not compile cleanly in MSVC mode (status %d, %d diagnostics)%s" %
                            (name, status, len(diagnostics), "".join("\n    " + line for line in diagnostics)))
        else:
            print("%s: clean" % name)

    # The same unit against the headers as they are, and against a copy without their strict
    # floating-point region.
    unprotected_root = os.path.join(work, "unprotected")
    if os.path.isdir(unprotected_root):
        shutil.rmtree(unprotected_root)
    unprotected_include = os.path.join(unprotected_root, "include")
    shutil.copytree(include_dir, unprotected_include)
    for name in ("StrictFloatBegin.h", "StrictFloatEnd.h"):
        region = os.path.join(unprotected_include, "tesk_core", "impl", name)
        if not os.path.isfile(region):
            failures.append("%s not found in the copy of %s" % (name, include_dir))
        with open(region, "w", encoding="utf-8"):
            pass

    # "fast": a unit built with /fp:fast, with the -ffp-contract=on that the package gives clang
    # units (clang disregards contraction pragmas in the fast mode that /fp:fast implies).
    # "unprotected": the headers without their region in a unit built for contraction across
    # expressions (most inline sums take their products as separate operands, which clang's
    # default contraction within an expression leaves alone).
    counts = {}
    variants = (("protected", include_dirs, []), ("fast", include_dirs, ["/fp:fast", "/clang:-ffp-contract=on"]),
                ("unprotected", [unprotected_include, generated_dir], ["/fp:fast", "/clang:-ffp-contract=fast"]))
    for variant, dirs, extra in variants:
        print("== fused multiply-add in header_use.cpp at /O2 /arch:AVX2 %s, headers %s" % (" ".join(extra), variant))
        obj = os.path.join(work, "header_use_%s.obj" % variant)
        status, output = compile_unit(clang_cl, dirs, OPTIMISED + extra, USE_UNIT, obj)
        sys.stdout.write(output)
        if status != 0:
            failures.append("header_use.cpp (%s headers) does not compile at /O2 /arch:AVX2 (status %d)" %
                            (variant, status))
            continue
        listing, error = disassemble(objdump, obj)
        if listing is None:
            failures.append("%s could not disassemble %s: %s" % (objdump, obj, error.strip()))
            continue
        if "file format coff-x86-64" not in listing:
            failures.append("%s is not an x86-64 COFF object" % obj)
        labels = set(label.group(1) for label in map(LABEL.match, listing.splitlines()) if label)
        # MSVC-mangled names begin "?Name@@" for a function at global scope.
        missing = [name for name in used if not any(label.startswith("?%s@@" % name) for label in labels)]
        if missing:
            failures.append("%d of the %d functions of header_use.cpp missing from the %s object: %s%s" %
                            (len(missing), len(used), variant, ", ".join(missing[:8]),
                             ", ..." if len(missing) > 8 else ""))
        instructions, found = fused_by_function(listing)
        if instructions == 0:
            failures.append("no instructions in the listing of %s: is %s llvm-objdump?" % (obj, objdump))
            continue
        counts[variant] = len(found)
        print("%s headers: %d fused multiply-add in %d instructions, %d functions of header_use.cpp present" %
              (variant, len(found), instructions, len(used) - len(missing)))
        report_fused(found)

    protected = counts.get("protected")
    fast = counts.get("fast")
    unprotected = counts.get("unprotected")
    print("== FMA count: protected %s, /fp:fast %s, unprotected %s" % (protected, fast, unprotected))
    if protected is not None and protected != 0:
        failures.append("%d fused multiply-add instructions in header_use.cpp with the headers as they are "
                        "(clang-cl /O2 /arch:AVX2, no /fp: option)" % protected)
    if fast is not None and fast != 0:
        failures.append("%d fused multiply-add instructions in header_use.cpp built with /fp:fast "
                        "/clang:-ffp-contract=on" % fast)
    if unprotected is not None and unprotected == 0:
        failures.append("no fused multiply-add even without the strict floating-point region: the count "
                        "cannot tell whether the region works")

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("PASS: %d headers and header_use.cpp clean at /W4 /WX /permissive-; fused multiply-add: "
          "%d with the headers, %d in a /fp:fast unit, %d without their strict region"
          % (len(HEADERS), protected, fast, unprotected))


if __name__ == "__main__":
    main()
