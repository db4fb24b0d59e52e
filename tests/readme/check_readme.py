#!/usr/bin/env python3
"""Runs the README's example commands that use a build, so that they stay true.

Usage: check_readme.py [--no-game-builds] README SOURCE_DIR PRESET BUILD_DIR

Lines of ```sh blocks that start with build/PRESET/, cmake/wine-run.sh build/PRESET/ or
node build/PRESET/ run from SOURCE_DIR with build/PRESET replaced by BUILD_DIR as a path relative to SOURCE_DIR. A
listing exits with the number of test cases it lists; everything else must exit with 0 and
select at least one test case.

A block whose last line ends in "# prints: TEXT" runs whole, as one bash script with
build/PRESET replaced and /tmp/game replaced by a fresh directory, and must print TEXT
(with --no-game-builds, not a block that configures a game with `cmake -S`: a sanitizer
build's library, which a plain game cannot link).

Everything runs without make on PATH, as after scripts/setup.sh on a fresh Debian 12.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

import setup_tools


def commands(readme, preset):
    in_block = False
    for line in open(readme, encoding="utf-8"):
        if line.startswith("```"):
            in_block = line.strip() == "```sh"
            continue
        if not in_block:
            continue
        command = line.split("  #", 1)[0].strip()
        prefix = "build/%s/" % preset
        if any(command.startswith(runner + prefix) for runner in ("", "cmake/wine-run.sh ", "node ")):
            yield command


def scripts(readme, preset):
    block = None
    for line in open(readme, encoding="utf-8"):
        if line.startswith("```"):
            if block and "# prints: " in block[-1]:
                body, expected = block[-1].split("# prints: ", 1)
                text = "".join(block[:-1]) + body.rstrip() + "\n"
                if "build/%s/" % preset in text:
                    yield text, expected.strip()
            block = [] if line.strip() == "```sh" else None
        elif block is not None:
            block.append(line)


def main():
    arguments = sys.argv[1:]
    game_builds = "--no-game-builds" not in arguments
    readme, source_dir, preset, build_dir = [a for a in arguments if a != "--no-game-builds"]
    # Relative, as a reader types it from the checkout (a path that works only when absolute
    # must fail here).
    build_dir = os.path.relpath(build_dir, source_dir)
    ran = 0
    stubs = tempfile.TemporaryDirectory()
    env = setup_tools.environment(stubs.name)
    for command in commands(readme, preset):
        argv = [part.replace("build/%s" % preset, build_dir) for part in shlex.split(command)]
        result = subprocess.run(argv, cwd=source_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, env=env, timeout=600)
        expected = 0
        if "--list-tests" in argv:
            listed = re.search(rb"\n(\d+) test cases", result.stdout)
            expected = int(listed.group(1)) if listed else -1
        if result.returncode != expected:
            sys.stdout.buffer.write(result.stdout)
            sys.exit("FAIL: `%s` exited with %d" % (command, result.returncode))
        # Catch2 exits with 0 when a selection matches nothing; an example must select something.
        if b"No test cases matched" in result.stdout:
            sys.stdout.buffer.write(result.stdout)
            sys.exit("FAIL: `%s` selects no test case" % command)
        print("ok: %s" % command)
        ran += 1
    for script, expected in scripts(readme, preset):
        if not game_builds and re.search(r"^cmake -S ", script, re.M):
            print("skipped: the block printing %r (a game against a sanitizer build)" % expected)
            continue
        with tempfile.TemporaryDirectory() as game_dir:
            text = script.replace("build/%s" % preset, build_dir).replace("/tmp/game", game_dir)
            result = subprocess.run(["bash", "-euo", "pipefail", "-c", text], cwd=source_dir, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env, timeout=600)
        output = result.stdout.decode(errors="replace")
        if result.returncode != 0 or expected not in output:
            sys.exit("FAIL: the block\n%s\nexited with %d and printed\n%s\nexpected: %s" %
                     (script, result.returncode, output, expected))
        print("ok: block printing %r" % expected)
        ran += 1
    if ran == 0:
        sys.exit("FAIL: no README command uses build/%s" % preset)


if __name__ == "__main__":
    main()
