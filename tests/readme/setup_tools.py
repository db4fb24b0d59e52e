"""The environment the README's commands run in: only what scripts/setup.sh installs.

A developer's machine has make and may set CMAKE_GENERATOR; a fresh Debian 12 after setup.sh has
neither, so a `cmake -S` without `-G Ninja` passes here and fails on a user's first run. Both are
hidden: make and gmake on PATH are stubs that fail and say so.
"""
import os
import stat

STUB = """#!/bin/sh
echo "$0: scripts/setup.sh installs no make; configure with -G Ninja" >&2
exit 127
"""


def environment(directory):
    """An os.environ copy for the README's commands; directory holds the stubs."""
    stubs = os.path.join(directory, "no-make")
    os.makedirs(stubs, exist_ok=True)
    for name in ("make", "gmake"):
        path = os.path.join(stubs, name)
        with open(path, "w") as stub:
            stub.write(STUB)
        os.chmod(path, stat.S_IRWXU)
    env = dict(os.environ)
    env.pop("CMAKE_GENERATOR", None)
    env.pop("MAKEFLAGS", None)
    env["PATH"] = stubs + os.pathsep + env.get("PATH", "")
    return env
