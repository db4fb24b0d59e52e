#!/usr/bin/env python3
"""A game linked with -ffast-math, outside and inside tesk::CStrictFloatScope.

Usage: check_fast_math.py --work DIR --library LIB --include DIR [--include DIR...]
           --flushes yes|no [--flags "FLAGS"] [--define NAME=VALUE...] [--exe-suffix .exe]
           --cxx COMPILER [--cxx COMPILER...] -- [EMULATOR...]

For each compiler, builds fast_math_game.cpp against the library twice: as a game builds it by
default, and compiled and linked with -ffast-math (which links crtfastmath.o: flush-to-zero and
denormals-are-zero for the whole process, where the target has them: --flushes). Runs both
(through the emulator, if any) and checks:

- the default program: the strict environment before, inside and after the scope, and the same
  results outside and inside;
- the -ffast-math program, where the target flushes: not strict before, strict inside, not
  strict after; inside, every result is the default program's; outside, every result with a
  denormal operand, intermediate or result differs from the default program's (the check sees
  the flush) and the one without denormals does not;
- where the target has no flush mode (RISC-V): the -ffast-math program is the default one.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "fast_math_game.cpp")


def build(cxx, flags, options, includes, defines, library, output):
    command = cxx.split() + flags + ["-std=c++17", "-O2", *options]
    command += ["-I" + path for path in includes] + ["-D" + define for define in defines]
    command += [SOURCE, library, *options, "-o", output]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=600)
    if result.returncode != 0:
        sys.exit("FAIL: %s:\n%s" % (" ".join(command), result.stdout.decode(errors="replace")[-4000:]))


def run(emulator, program):
    result = subprocess.run(emulator + [program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=600)
    if result.returncode != 0:
        sys.exit("FAIL: %s exited with %d:\n%s" % (program, result.returncode, result.stderr.decode(errors="replace")))
    results = {}
    strict = None
    for line in result.stdout.decode().replace("\r\n", "\n").splitlines():
        words = line.split()
        if words[0] == "strict":
            strict = tuple(int(word) for word in words[1:])
            continue
        split = words.index("inside")
        results[words[0]] = (words[1], words[3:split], words[split + 1:])
    if strict is None or not results:
        sys.exit("FAIL: %s printed no results:\n%s" % (program, result.stdout.decode(errors="replace")))
    return results, strict


def check(name, default, fast, flushes):
    problems = []
    default_results, default_strict = default
    fast_results, fast_strict = fast
    if default_strict != (1, 1, 1):
        problems.append("default program: IsStrictFloatEnvironment() before, inside, after: %s, expected 1 1 1" %
                        " ".join(map(str, default_strict)))
    for result, (kind, outside, inside) in default_results.items():
        if outside != inside:
            problems.append("default program: %s differs inside the scope" % result)
    expected_strict = (0, 1, 0) if flushes else (1, 1, 1)
    if fast_strict != expected_strict:
        problems.append("-ffast-math program: IsStrictFloatEnvironment() before, inside, after: %s, expected %s" %
                        (" ".join(map(str, fast_strict)), " ".join(map(str, expected_strict))))
    seen = []
    for result, (kind, outside, inside) in fast_results.items():
        default_kind, default_outside, default_inside = default_results[result]
        if inside != default_inside:
            problems.append("-ffast-math program, inside the scope: %s %s, the default program's %s" %
                            (result, " ".join(inside), " ".join(default_inside)))
        if kind == "unchecked":
            continue
        if kind == "denormal" and flushes:
            if outside == default_outside:
                problems.append("-ffast-math program, outside the scope: %s is the default program's: no flush seen"
                                % result)
            else:
                seen.append("%s %s (default %s)" % (result, outside[0], default_outside[0]))
        elif outside != default_outside:
            problems.append("-ffast-math program, outside the scope: %s %s, the default program's %s" %
                            (result, " ".join(outside), " ".join(default_outside)))
    if problems:
        print("FAIL: %s:\n  %s" % (name, "\n  ".join(problems)))
        return False
    if flushes:
        print("%s: -ffast-math flushes outside the scope (%s; the result without denormals unchanged); "
              "inside, every result is the default program's; strict before, inside, after: 0 1 0" %
              (name, "; ".join(seen)))
    else:
        print("%s: no flush mode: the -ffast-math program is the default one, strict throughout" % name)
    return True


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--work", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--include", action="append", default=[])
    parser.add_argument("--define", action="append", default=[])
    parser.add_argument("--flags", default="")
    parser.add_argument("--flushes", choices=("yes", "no"), required=True)
    parser.add_argument("--exe-suffix", default="")
    parser.add_argument("--cxx", action="append", required=True)
    parser.add_argument("emulator", nargs="*")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    flags = arguments.flags.split()
    ok = True
    for cxx in arguments.cxx:
        name = os.path.basename(cxx.split()[0])
        programs = {}
        for variant, options in (("default", []), ("fast_math", ["-ffast-math"])):
            program = os.path.join(arguments.work, "%s-%s%s" % (name, variant, arguments.exe_suffix))
            build(cxx, flags, options, arguments.include, arguments.define, arguments.library, program)
            programs[variant] = run(arguments.emulator, program)
        ok = check(name, programs["default"], programs["fast_math"], arguments.flushes == "yes") and ok
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    main()
