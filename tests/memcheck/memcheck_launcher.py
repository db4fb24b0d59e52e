#!/usr/bin/env python3
"""The launcher under valgrind memcheck, with the launcher tests' fake game beside it.

Usage: memcheck_launcher.py LAUNCHER FAKE_GAME VALGRIND [VALGRIND OPTIONS...]

The options must include --error-exitcode=99: a memcheck error or leak then shows as status 99.
Runs the launcher copying small and large output on both streams, with a silent game and with
a game that exits with a non-zero status.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MEMCHECK_ERROR = 99


def main():
    launcher, game, valgrind = sys.argv[1], sys.argv[2], sys.argv[3:]
    temp = tempfile.mkdtemp(prefix="memcheck-launcher-")
    failures = []
    try:
        with_game = os.path.join(temp, "with-game")
        os.makedirs(with_game)
        shutil.copy(launcher, os.path.join(with_game, "velmarith_win_console"))
        shutil.copy(game, os.path.join(with_game, "velmarith"))

        everything = bytes(range(256))
        runs = [
            ("bytes", with_game, ["write", everything.hex(), b"err\r\n".hex()], 0, everything, b"err\r\n"),
            ("large", with_game, ["large", "4"], 0, None, None),
            ("silent", with_game, ["silent"], 0, b"", b""),
            ("exit status", with_game, ["exit", "3"], 0, b"exiting\n", b""),
        ]
        # Not run: the game missing. Under valgrind posix_spawn cannot report the exec failure
        # (valgrind runs glibc's CLONE_VM|CLONE_VFORK child as a plain fork), so the launcher
        # sees a started game that exits at once and the failure path is never reached.
        for name, directory, args, status, out, err in runs:
            command = valgrind + [os.path.join(directory, "velmarith_win_console")] + args
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=600)
            # valgrind's own lines ("==PID== ...") share stderr with the launcher's output.
            stderr = re.sub(rb"(?m)^==\d+==.*\n?", b"", result.stderr)
            problems = []
            if result.returncode == MEMCHECK_ERROR:
                problems.append("memcheck reported errors")
            elif result.returncode != status:
                problems.append("status %d, expected %d" % (result.returncode, status))
            if out is not None and result.stdout != out:
                problems.append("stdout %r" % result.stdout[:200])
            if out is None and len(result.stdout) != 4 << 20:
                problems.append("stdout of %d bytes, expected 4 MiB" % len(result.stdout))
            if err is not None and stderr != err:
                problems.append("stderr %r" % stderr[:200])
            print("%s: %s" % (name, "; ".join(problems) or "clean"))
            if problems:
                failures.append(name)
                sys.stdout.write(result.stderr.decode(errors="replace")[-4000:])
    finally:
        shutil.rmtree(temp, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
