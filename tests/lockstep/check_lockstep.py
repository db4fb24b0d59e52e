#!/usr/bin/env python3
"""The lockstep example (examples/lockstep) against the committed hash of its final state.

Usage:
  check_lockstep.py package --expected FILE --cmake CMAKE --build BUILD_DIR --work WORK_DIR
      [--toolchain FILE] [--cxx COMPILER] [--flags FLAGS] [--linker-flags FLAGS]
      [--also-under COMMAND]... [--march LEVEL] -- [EMULATOR...]
  check_lockstep.py program PROGRAM --expected FILE [--also-under COMMAND]... [--march LEVEL] -- [EMULATOR...]

package: installs BUILD_DIR's library into WORK_DIR/prefix and builds the example against it as a
game does (find_package, Release), with the build's toolchain file, compiler and FLAGS (and
-Werror at a studio's warnings, which FLAGS carries); the compiler runs natively, and only the
example's runs go through the EMULATOR (qemu, Wine, node). program: a built example. Exits with
77 (skipped) where the CPU lacks the -march LEVEL the build targets.

Each run must exit with 0 and print exactly the committed line (FILE). The package's example is
also run with --flip-bit STEP (a one-bit change in one die's coordinate before that step: before
the first step, in the middle and before the last natively, the middle one under an emulator),
and each such run must print the flip's line and another hash, no two alike; and every malformed
command line must exit with 2 and say what is wrong. Each --also-under command (qemu-x86_64 -cpu
Nehalem, say) runs the same program again, which must print the committed line.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "digest"))
from check_digest import LEVEL_FLAGS, SKIP, cpu_flags  # noqa: E402  (what each -march level needs)

STEP_COUNT = 3000
# Before the first step, in the middle and before the last. Not every step serves: a flip that a
# later rounding absorbs (at 16 of the 3000, while die 0 flies free) leaves the hash as it was.
FLIP_STEPS = (0, STEP_COUNT // 2, STEP_COUNT - 1)
HASH_LINE = re.compile(r"^48 dice, 3000 steps: state hash [0-9a-f]{16}$")
# Command lines the example must refuse, with what its message must say.
MALFORMED = (
    (["--flip-bit"], "--flip-bit needs a step number"),
    (["--flip-bit", "3000"], "--flip-bit takes a step number from 0 to 2999, not '3000'"),
    (["--flip-bit", "-1"], "--flip-bit takes a step number from 0 to 2999, not '-1'"),
    (["--flip-bit", "12x"], "--flip-bit takes a step number from 0 to 2999, not '12x'"),
    (["--flip-bit", ""], "--flip-bit takes a step number from 0 to 2999, not ''"),
    (["--steps", "10"], "unknown argument '--steps'"),
)

failures = []


def problem(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def step(*command, env=None):
    """A step every later check needs: its failure ends the check with its output."""
    print("+", " ".join(shlex.quote(part) for part in command), flush=True)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            env=env, timeout=900)
    if result.returncode != 0:
        sys.stdout.write(result.stdout.decode(errors="replace")[-6000:])
        sys.exit("FAIL: `%s` exited with %d" % (" ".join(command), result.returncode))


def run(runner, program, arguments):
    """(status, stdout lines, the end of stderr) of one run, line ends as written on Linux."""
    result = subprocess.run(runner + [program] + arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=900)
    text = result.stdout.decode(errors="replace").replace("\r\n", "\n")
    # A WebAssembly program's failure repeats node's whole script: its end says what happened.
    return result.returncode, text.splitlines(), result.stderr.decode(errors="replace").replace("\r\n", "\n")[-2000:]


def build_example(args, example):
    """Installs the build's library and builds the example against it; the program's path."""
    shutil.rmtree(args.work, ignore_errors=True)
    prefix = os.path.join(args.work, "prefix")
    build = os.path.join(args.work, "build")
    step(args.cmake, "--install", args.build, "--prefix", prefix, "--component", "library")
    configure = [args.cmake, "-S", example, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_PREFIX_PATH=" + prefix,
                 # Found there with any toolchain file, also one that searches its own root alone.
                 "-Dtesk_core_DIR=" + os.path.join(prefix, "lib", "cmake", "tesk_core"),
                 "-DCMAKE_CXX_FLAGS=" + args.flags, "-DCMAKE_EXE_LINKER_FLAGS=" + args.linker_flags]
    if args.toolchain:
        configure.append("-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain)
    if args.cxx:
        configure.append("-DCMAKE_CXX_COMPILER=" + args.cxx)
    env = dict(os.environ)
    # Emscripten's linker runs Debian's acorn under node, which a node of another origin does not
    # find by itself.
    if os.path.isdir("/usr/share/nodejs/acorn"):
        env["NODE_PATH"] = os.pathsep.join(filter(None, [env.get("NODE_PATH"), "/usr/share/nodejs"]))
    step(*configure, env=env)
    step(args.cmake, "--build", build, env=env)
    for name in ("lockstep", "lockstep.exe", "lockstep.js"):
        if os.path.isfile(os.path.join(build, name)):
            return os.path.join(build, name)
    sys.exit("FAIL: the example's build made no program in %s" % build)


def check_runs(name, runner, program, expected, expected_file, flip_steps, malformed):
    before = len(failures)
    status, lines, errors = run(runner, program, [])
    if status != 0 or lines != [expected]:
        problem("%s: the example exited with %d and printed %r, expected %r (%s)%s" %
                (name, status, lines, [expected], expected_file, "\n" + errors if errors else ""))
        return
    hashes = {expected: "the unflipped run"}
    flipped = []
    for flip in flip_steps:
        status, lines, errors = run(runner, program, ["--flip-bit", str(flip)])
        note = "flipped the lowest bit of die 0's x before step %d" % flip
        if status != 0 or len(lines) != 2 or lines[0] != note or not HASH_LINE.match(lines[1]):
            problem("%s: --flip-bit %d exited with %d and printed %r, expected %r and a hash line%s" %
                    (name, flip, status, lines, note, "\n" + errors if errors else ""))
            continue
        if lines[1] in hashes:
            problem("%s: --flip-bit %d printed the hash of %s: %s" % (name, flip, hashes[lines[1]], lines[1]))
            continue
        hashes[lines[1]] = "--flip-bit %d" % flip
        flipped.append("step %d %s" % (flip, lines[1].split()[-1]))
    for arguments, message in malformed:
        status, lines, errors = run(runner, program, arguments)
        if status != 2 or lines or message not in errors or "usage: lockstep [--flip-bit STEP]" not in errors:
            problem("%s: %r exited with %d, printed %r and said %r; expected status 2, no output and %r with the usage"
                    % (name, arguments, status, lines, errors, message))
    if len(failures) == before:
        print("%s: %s%s" % (name, expected, "; a bit flipped before %s" % ", ".join(flipped) if flipped else ""),
              flush=True)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("mode", choices=("package", "program"))
    parser.add_argument("program", nargs="?")
    parser.add_argument("--expected", required=True)
    parser.add_argument("--cmake")
    parser.add_argument("--build")
    parser.add_argument("--work")
    parser.add_argument("--toolchain", default="")
    parser.add_argument("--cxx", default="")
    parser.add_argument("--flags", default="")
    parser.add_argument("--linker-flags", default="")
    parser.add_argument("--also-under", action="append", default=[])
    parser.add_argument("--march", default="")
    arguments = sys.argv[1:]
    split = arguments.index("--") if "--" in arguments else len(arguments)
    args = parser.parse_args(arguments[:split])
    args.emulator = arguments[split + 1:]
    with open(args.expected) as f:
        expected = f.read().rstrip("\n")
    if not HASH_LINE.match(expected):
        sys.exit("FAIL: %s does not hold one hash line: %r" % (args.expected, expected))

    needed = LEVEL_FLAGS.get(args.march, set())
    missing = sorted(needed - (cpu_flags() or set()))
    if missing:
        print("skipped: this CPU lacks %s for -march=%s" % (", ".join(missing), args.march))
        sys.exit(SKIP)

    if args.mode == "package":
        if not (args.cmake and args.build and args.work):
            sys.exit("FAIL: package needs --cmake, --build and --work")
        example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "lockstep")
        program = build_example(args, os.path.normpath(example))
    elif args.program:
        program = args.program
    else:
        sys.exit("FAIL: program needs the example's path")

    name = " ".join([os.path.basename(part) for part in args.emulator[:1]] + [os.path.basename(program)])
    if args.mode == "program":
        check_runs(name, args.emulator, program, expected, args.expected, (), ())
    else:
        # Natively every flip; under an emulator, which takes some twenty times as long, one.
        check_runs(name, args.emulator, program, expected, args.expected, FLIP_STEPS[1:2] if args.emulator else FLIP_STEPS,
                   MALFORMED)
    for runner in args.also_under:
        check_runs("%s %s" % (runner, os.path.basename(program)), shlex.split(runner), program, expected, args.expected,
                   (), ())
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
