#!/usr/bin/env python3
"""Runs the README's example commands that use a build, so that they stay true.

Usage: check_readme.py README SOURCE_DIR PRESET BUILD_DIR

Lines of ```sh blocks that start with build/PRESET/ or cmake/wine-run.sh build/PRESET/ run
from SOURCE_DIR with build/PRESET replaced by BUILD_DIR. A listing exits with the number of
test cases it lists; everything else must exit with 0.
"""
import re
import shlex
import subprocess
import sys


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
        if command.startswith(prefix) or command.startswith("cmake/wine-run.sh " + prefix):
            yield command


def main():
    readme, source_dir, preset, build_dir = sys.argv[1:]
    ran = 0
    for command in commands(readme, preset):
        argv = [part.replace("build/%s" % preset, build_dir) for part in shlex.split(command)]
        result = subprocess.run(argv, cwd=source_dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, timeout=600)
        expected = 0
        if "--list-tests" in argv:
            listed = re.search(rb"\n(\d+) test cases", result.stdout)
            expected = int(listed.group(1)) if listed else -1
        if result.returncode != expected:
            sys.stdout.buffer.write(result.stdout)
            sys.exit("FAIL: `%s` exited with %d" % (command, result.returncode))
        print("ok: %s" % command)
        ran += 1
    if ran == 0:
        sys.exit("FAIL: no README command uses build/%s" % preset)


if __name__ == "__main__":
    main()
