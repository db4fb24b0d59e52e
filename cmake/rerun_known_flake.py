#!/usr/bin/env python3
"""Runs tesk_core_test, again when it failed only where correct math can fail.

Usage: rerun_known_flake.py -- COMMAND...   (exits with the status of the last run)

"4x4 Inverse" checks Pos against (MI * M * (Pos, 1)).xyz at 1e-5 with |Pos| = 25, a few ulps:
11 of the 2^32 positions where the sampler can start fail it with correct results, so about one
run in 3000 does (docs/reliability.md). The sampler starts from the clock, so another run draws
other inputs. A run that failed at any other assertion, or also elsewhere, is never repeated.
"""
import subprocess
import sys

EXPRESSION = b"AlmostEqual( Pos, (MI * M * CVector4f( Pos, 1.0f )).xyz )"
ATTEMPTS = 3


def failed_only_there(output):
    """True when a console or XML report has failed assertions and all are the known one.

    Neither report lists passing assertions, so each appearance of the expression is a failure.
    """
    failed = output.count(b": FAILED:") + output.count(b'<Expression success="false"')
    return failed > 0 and output.count(EXPRESSION) == failed


def run(command, **options):
    """subprocess.run(command, stdout=PIPE, ...), repeated while only the known check failed."""
    options.setdefault("stdout", subprocess.PIPE)
    for attempt in range(1, ATTEMPTS + 1):
        result = subprocess.run(command, **options)
        if result.returncode == 0 or attempt == ATTEMPTS or not failed_only_there(result.stdout):
            return result
        sys.stderr.write("rerun_known_flake: run %d failed only at the known 1e-5 check of 4x4 Inverse; "
                         "running again\n" % attempt)
    return result


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--":
        sys.exit(__doc__)
    result = run(sys.argv[2:], stdin=subprocess.DEVNULL)
    sys.stdout.buffer.write(result.stdout)
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
