#!/usr/bin/env python3
"""The README's commands in the README's order, on a fresh copy of the source tree.

Usage: check_first_steps.py README SOURCE_DIR WORK_DIR

Copies the tracked (and untracked, not ignored) files of SOURCE_DIR into WORK_DIR/src, nothing
of a build, and runs there, in the README's order: each line of a ```sh block that starts with
scripts/run.sh (the quick start's main job), every line of a block that names the package
prefix /opt/tesk_core (the installs, the Debug library's, pkg-config's), and each block ending in
"# prints: TEXT" that uses build/linux/ (the launcher's example), which must print TEXT. The
prefix becomes WORK_DIR/prefix and /tmp/game a fresh directory. Every command must exit with 0.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import setup_tools

PREFIX = "/opt/tesk_core"


def steps(readme):
    """(kind, text) in the README's order: kind "line" or "block" (with its expected text)."""
    block = None
    for line in open(readme, encoding="utf-8"):
        if line.startswith("```"):
            if block:
                yield from block_steps(block)
            block = [] if line.strip() == "```sh" else None
        elif block is not None:
            block.append(line)


def block_steps(block):
    text = "".join(block)
    if "# prints: " in block[-1]:
        if "build/linux/" in text:
            body, expected = block[-1].split("# prints: ", 1)
            yield "block", ("".join(block[:-1]) + body.rstrip() + "\n", expected.strip())
        return
    for line in block:
        command = line.split("  #", 1)[0].strip()
        if command and (command.startswith("scripts/run.sh") or PREFIX in text):
            yield "line", command


def copy_tree(source, destination):
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            if name and os.path.isfile(os.path.join(source, name)):
                os.makedirs(os.path.dirname(os.path.join(destination, name)), exist_ok=True)
                shutil.copy2(os.path.join(source, name), os.path.join(destination, name))
    else:
        shutil.copytree(source, destination, symlinks=True, ignore=shutil.ignore_patterns("build", ".git"))


def main():
    readme, source, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    tree = os.path.join(work, "src")
    copy_tree(source, tree)
    prefix = os.path.join(work, "prefix")
    ran = []
    commands = []
    env = setup_tools.environment(work)
    for kind, step in steps(readme):
        with tempfile.TemporaryDirectory() as game_dir:
            script, expected = (step, None) if kind == "line" else step
            script = script.replace(PREFIX, prefix).replace("/tmp/game", game_dir)
            result = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=tree, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env, timeout=1800)
        output = result.stdout.decode(errors="replace")
        what = step if kind == "line" else "the block printing %r" % expected
        if result.returncode != 0 or (expected and expected not in output):
            sys.stdout.write(output[-6000:])
            sys.exit("FAIL: after %s:\n`%s` exited with %d%s" % (", ".join(ran) or "nothing", what, result.returncode,
                                                                 ", expected it to print %r" % expected if expected else ""))
        print("ok: %s" % what, flush=True)
        ran.append("`%s`" % what if kind == "line" else what)
        commands.append(step if kind == "line" else "")
    if not any(command.startswith("scripts/run.sh") for command in commands) or \
            not any(command.startswith("cmake --install") for command in commands):
        sys.exit("FAIL: the README's quick start and install commands were not found; ran %s" % ", ".join(ran))


if __name__ == "__main__":
    main()
