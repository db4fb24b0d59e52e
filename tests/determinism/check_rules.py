#!/usr/bin/env python3
"""The measurements behind the rules of docs/determinism.md, each a check that fails when the
rule's reason no longer shows.

Usage:
  check_rules.py compilers WORK_DIR
      a game's own code under the compilers' defaults: g++ for ARM64 and RISC-V 64 (under
      qemu) and g++ and clang++ at -march=x86-64-v3 contract a * b + c into fused multiply-adds
      and change the result; g++ and clang++ evaluate a call's three sampler draws in different
      orders; -ffast-math regroups a sum; x86-64, ARM64 and RISC-V 64 make different NaNs.
  check_rules.py runtimes WORK_DIR WINE_RUNNER WINE_PREFIX
      the C runtime's float functions of glibc and of MinGW-w64 (under Wine) over the same
      arguments: every one but sqrtf differs somewhere, and tesk::Sin nowhere; MinGW's sinf and
      cosf follow the x87 rounding control, except inside tesk::CStrictFloatScope.
  check_rules.py figures WORK_DIR
      both (Wine with a prefix of its own in WORK_DIR), and the library versions whose digests
      changed, from git: the figures of docs/determinism.md.

The programs are tests/determinism/rules/*.cpp; those that use the library compile its
Trig.cpp beside them, with the library's floating-point options.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RULES = os.path.join(HERE, "rules")
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
INCLUDE = os.path.join(SOURCE, "tesk_core", "include")
TRIG = os.path.join(SOURCE, "tesk_core", "src", "Trig.cpp")
STRICT = ["-ffp-contract=off", "-fno-fast-math"]

FUSED_X86 = re.compile(r"\bvf(n)?m(add|sub)")
FUSED_ARM64 = re.compile(r"\bf(n)?m(add|sub|la|ls)\b")
FUSED_RISCV = re.compile(r"\bf(n)?m(add|sub)\.[sd]\b")

failures = []


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def tool(name, package):
    path = shutil.which(name)
    if not path:
        fail("%s not found (Debian package %s; scripts/setup.sh installs it)" % (name, package))
    return path


def run(command, what):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=600)
    output = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        raise RuntimeError("%s: `%s` exited with %d:\n%s" % (what, " ".join(command), result.returncode,
                                                             output[-3000:]))
    return output.replace("\r\n", "\n")


def build(cxx, source, output, options, with_library=False):
    command = cxx.split() + ["-std=c++17", "-O2", *options, "-I", INCLUDE, os.path.join(RULES, source)]
    if with_library:
        # Trig.cpp keeps the library's own options, whatever the game's unit has.
        obj = output + ".trig.o"
        run(cxx.split() + ["-std=c++17", "-O2", *STRICT, "-I", INCLUDE, "-c", TRIG, "-o", obj], "compiling Trig.cpp")
        command.append(obj)
    run(command + ["-o", output], "building " + source)
    return output


def fused_count(objdump, program, pattern):
    listing = run([objdump, "-d", "--no-show-raw-insn", program], "disassembling " + program)
    main = listing[listing.find("<main>:"):]
    main = main[:main.find("\n\n")]
    return len([line for line in main.splitlines() if pattern.search(line)]), \
        next((line.split(":", 1)[1].strip() for line in main.splitlines() if pattern.search(line)), "")


def cpu_has_fma():
    try:
        with open("/proc/cpuinfo") as f:
            flags = next((line for line in f if line.startswith("flags")), "").split()
    except OSError:
        return False
    return "fma" in flags and "avx2" in flags


def check_contraction(work):
    targets = []
    for name, cxx, objdump, emulator, pattern, package in (
            ("ARM64 g++", "aarch64-linux-gnu-g++", "aarch64-linux-gnu-objdump",
             ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"], FUSED_ARM64, "g++-aarch64-linux-gnu"),
            ("RISC-V 64 g++", "riscv64-linux-gnu-g++", "riscv64-linux-gnu-objdump",
             ["qemu-riscv64", "-L", "/usr/riscv64-linux-gnu"], FUSED_RISCV, "g++-riscv64-linux-gnu")):
        if tool(cxx, package) and tool(objdump, "binutils for it") and tool(emulator[0], "qemu-user"):
            targets.append((name, cxx, [], objdump, emulator, pattern))
    if cpu_has_fma():
        for name, cxx in (("x86-64 g++ -march=x86-64-v3", "g++"), ("x86-64 clang++ -march=x86-64-v3", "clang++")):
            if tool(cxx, "g++" if cxx == "g++" else "clang"):
                targets.append((name, cxx, ["-march=x86-64-v3"], "objdump", [], FUSED_X86))
    else:
        print("contraction: this CPU lacks FMA: the x86-64-v3 builds are left out")
    # The x86-64 baseline has no FMA: its build is what -ffp-contract=off gives everywhere.
    baseline_program = build("g++", "contraction.cpp", os.path.join(work, "contraction-baseline"), [])
    baseline = run([baseline_program], "running " + baseline_program).split()[1:]
    for name, cxx, march, objdump, emulator, pattern in targets:
        results = {}
        for variant, options in (("default", []), ("contract_off", ["-ffp-contract=off"])):
            program = build(cxx, "contraction.cpp", os.path.join(work, "contraction-%s-%s" % (
                re.sub(r"\W+", "_", name), variant)), march + options)
            count, example = fused_count(objdump, program, pattern)
            output = run(emulator + [program], "running " + program).strip()
            results[variant] = (count, example, output)
        (fused, example, default), (fused_off, _, strict) = results["default"], results["contract_off"]
        default, strict = default.split()[1:], strict.split()[1:]
        differing = [i for i, (a, b) in enumerate(zip(default, strict)) if a != b]
        if strict != baseline:
            fail("contraction, %s: with -ffp-contract=off the positions differ from the x86-64 baseline's" % name)
        elif fused == 0 or fused_off != 0 or not differing:
            fail("contraction, %s: %d fused instructions by default (%s), %d with -ffp-contract=off; %d of %d "
                 "positions differ: expected fused instructions by default only, and different positions" %
                 (name, fused, example, fused_off, len(differing), len(default)))
        else:
            i = differing[0]
            print("contraction, %s: -O2 fuses %d multiply-adds in main (%s), -ffp-contract=off none; after 1000 "
                  "steps %d of %d positions differ from the x86-64 baseline build's (body %d: 0x%s by default, 0x%s with "
                  "-ffp-contract=off and at the baseline)" %
                  (name, fused, example, len(differing), len(default), i, default[i], strict[i]))


def check_draw_order(work):
    outputs = {}
    for cxx in ("g++", "clang++"):
        if not tool(cxx, "g++" if cxx == "g++" else "clang"):
            return
        program = build(cxx, "draw_order.cpp", os.path.join(work, "draw_order-" + cxx.strip("+")), STRICT, True)
        outputs[cxx] = dict(line.split(" ", 1) for line in run([program], "running " + program).splitlines())
    gxx, clang = outputs["g++"], outputs["clang++"]
    if gxx["one_call"] == clang["one_call"] or gxx["one_per_statement"] != clang["one_per_statement"]:
        fail("draw order: CVector3f( R.NextFloat(), R.NextFloat(), R.NextFloat() ) gives %s with g++ and %s with "
             "clang++; one draw per statement %s and %s: expected different results in one call and the same "
             "one per statement" % (gxx["one_call"], clang["one_call"], gxx["one_per_statement"],
                                    clang["one_per_statement"]))
    else:
        print("draw order: CVector3f( R.NextFloat(), R.NextFloat(), R.NextFloat() ) from CRandom( 0, 0 ): g++ (%s), "
              "clang++ (%s); one draw per statement: (%s) with both" %
              (gxx["one_call"], clang["one_call"], gxx["one_per_statement"]))


def check_fast_math_sum(work):
    for cxx in ("g++", "clang++"):
        if not tool(cxx, "g++" if cxx == "g++" else "clang"):
            continue
        results = {}
        for variant, options in (("default", STRICT), ("fast_math", ["-ffast-math"])):
            program = build(cxx, "fast_math_sum.cpp", os.path.join(work, "fast_math_sum-%s-%s" % (
                cxx.strip("+"), variant)), options)
            results[variant] = run([program], "running " + program).strip()
        if results["default"] == results["fast_math"]:
            fail("-ffast-math, %s: the sum of 1000 energies is %s either way: expected -ffast-math to regroup it" %
                 (cxx, results["default"]))
        else:
            print("-ffast-math, %s: the sum of 1000 energies: %s with -ffp-contract=off -fno-fast-math, %s with "
                  "-ffast-math" % (cxx, results["default"], results["fast_math"]))


def check_nans(work):
    outputs = {}
    for name, cxx, emulator, package in (
            ("x86-64", "g++", [], "g++"),
            ("ARM64", "aarch64-linux-gnu-g++", ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"], "g++-aarch64-linux-gnu"),
            ("RISC-V 64", "riscv64-linux-gnu-g++", ["qemu-riscv64", "-L", "/usr/riscv64-linux-gnu"],
             "g++-riscv64-linux-gnu")):
        if not tool(cxx, package) or (emulator and not tool(emulator[0], "qemu-user")):
            return
        program = build(cxx, "nan_payloads.cpp", os.path.join(work, "nan_payloads-" + re.sub(r"\W+", "_", name)),
                        STRICT)
        outputs[name] = dict(line.split() for line in run(emulator + [program], "running " + program).splitlines())
    # The default NaN's sign (x86 sets it, ARM and RISC-V do not), and RISC-V's canonical NaN in
    # place of any payload.
    expected = (("x86-64", "zero_times_infinity", "ffc00000"), ("ARM64", "zero_times_infinity", "7fc00000"),
                ("x86-64", "nan_plus_one", "7fc12345"), ("ARM64", "nan_plus_one", "7fc12345"),
                ("RISC-V 64", "nan_plus_one", "7fc00000"))
    wrong = ["%s %s %s (expected %s)" % (arch, what, outputs[arch][what], bits) for arch, what, bits in expected
             if outputs[arch][what] != bits]
    if wrong:
        fail("NaNs: " + "; ".join(wrong))
    else:
        print("NaNs: %s" % "; ".join("%s: %s" % (arch, ", ".join("%s %s" % item for item in lines.items()))
                                     for arch, lines in outputs.items()))


def check_runtimes(work, runner, prefix):
    mingw = tool("x86_64-w64-mingw32-g++-posix", "g++-mingw-w64-x86-64-posix")
    native = tool("g++", "g++")
    if not mingw or not native:
        return
    glibc = build(native, "runtime_functions.cpp", os.path.join(work, "runtime_functions"), STRICT, True)
    windows = build(mingw + " -static", "runtime_functions.cpp", os.path.join(work, "runtime_functions.exe"),
                    STRICT, True)
    lines = {}
    for name, command in (("glibc", [glibc]), ("MinGW", [runner, prefix, windows])):
        lines[name] = dict((line.split()[0], line.split()[1:]) for line in run(command, "running " + name).splitlines())
    glibc_lines, mingw_lines = lines["glibc"], lines["MinGW"]
    with open(os.path.join(RULES, "runtime_functions.cpp")) as f:
        seed = int(re.search(r"Seed = (\d+)u", f.read()).group(1))
    arguments = []
    state = seed
    for _ in range(len(glibc_lines["sqrtf"])):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        arguments.append((state >> 8) * 2.0 ** -21)
    report = []
    for function, results in glibc_lines.items():
        others = mingw_lines[function]
        differing = [i for i, (a, b) in enumerate(zip(results, others)) if a != b]
        exact = function in ("sqrtf", "tesk::Sin")
        if exact and differing:
            fail("runtimes: %s differs between glibc and MinGW in %d of %d arguments" %
                 (function, len(differing), len(results)))
        elif not exact and not differing:
            fail("runtimes: %s gives the same %d results with glibc and MinGW: the rule's measurement no longer "
                 "shows" % (function, len(results)))
        example = ""
        if differing:
            i = differing[0]
            bits = struct.unpack("<I", struct.pack("<f", arguments[i]))[0]
            example = " (x = %.9g, 0x%08x: 0x%s and 0x%s)" % (arguments[i], bits, results[i], others[i])
        report.append("%s %d%s" % (function, len(differing), example))
    print("runtimes: of %d arguments in [0, 8), glibc and MinGW differ in: %s" %
          (len(glibc_lines["sqrtf"]), "; ".join(report)))

    # The x87 rounding control, which MinGW's sinf and cosf follow and CStrictFloatScope sets.
    counts = {}
    for name, cxx, command in (("glibc", native, []), ("MinGW", mingw + " -static", [runner, prefix])):
        program = build(cxx, "x87_rounding.cpp", os.path.join(work, "x87_rounding-" + name + (
            ".exe" if name == "MinGW" else "")), STRICT)
        words = run(command + [program], "running " + program).split()
        counts[name] = [int(word) for word in words[1:4]] + [int(words[5])]
    (outside, inside, after, total), glibc_counts = counts["MinGW"], counts["glibc"]
    if outside == 0 or inside != 0 or after != outside or glibc_counts[:3] != [0, 0, 0]:
        fail("runtimes: with the x87 rounding downward, MinGW's sines and cosines of large arguments change in %d "
             "pairs outside the scope, %d inside, %d after; glibc's in %s: expected some outside and after, none "
             "inside, none for glibc" % (outside, inside, after, glibc_counts[:3]))
    else:
        print("runtimes: with the x87 rounding downward, %d of %d sine and cosine pairs from 2^61 up change with "
              "MinGW (none with glibc), none inside tesk::CStrictFloatScope" % (outside, total))


def digest_history():
    """The commits that changed the bits of a committed digest (a line replaced, not added): a
    library version whose results differ from the one before."""
    if not shutil.which("git") or not os.path.exists(os.path.join(SOURCE, ".git")):
        print("digest history: no git checkout")
        return
    log = run(["git", "-C", SOURCE, "log", "--format=%h %ad", "--date=short", "--", "tests/digest/expected.txt"],
              "git log")
    commits = [line.split() for line in log.splitlines() if line.strip()]
    changed = []
    for commit, date in commits:
        diff = run(["git", "-C", SOURCE, "show", "--format=", commit, "--", "tests/digest/expected.txt"], "git show")
        removed = [line[1:].split()[0] for line in diff.splitlines()
                   if line.startswith("-") and not line.startswith("---") and line[1:].strip()]
        if removed:
            changed.append("%s (%s): %s" % (commit, date, ", ".join(removed)))
    print("digest history: of %d commits that touched tests/digest/expected.txt, %d changed the bits of an "
          "operation: %s" % (len(commits), len(changed), "; ".join(changed) or "none"))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("compilers", "runtimes", "figures"):
        sys.exit(__doc__)
    mode, work = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    try:
        if mode in ("compilers", "figures"):
            check_contraction(work)
            check_draw_order(work)
            check_fast_math_sum(work)
            check_nans(work)
        if mode == "runtimes":
            if len(sys.argv) != 5:
                sys.exit(__doc__)
            check_runtimes(work, sys.argv[3], sys.argv[4])
        if mode == "figures":
            check_runtimes(work, os.path.join(SOURCE, "cmake", "wine-run.sh"), os.path.join(work, "wineprefix"))
            digest_history()
    except RuntimeError as error:
        fail(str(error))
    if failures:
        sys.exit("FAIL: %d rule measurement(s) no longer show" % len(failures))


if __name__ == "__main__":
    main()
