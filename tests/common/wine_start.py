"""Wine, now and then, fails to start a process.

Its CreateProcess returns ERROR_INTERNAL_ERROR (1359) for about one start in some thousands: seen
once in a fresh machine's run of 100 identical launches on 2 cores (launch 53), never for a cause
of the launcher's (the launches before and after it passed). The launcher then does what it must,
prints its failure line and exits 1; the launcher tests under Wine start such a launch again
instead of failing, at most twice, and say so. A launcher that fails every time still fails.
"""
import sys

START_FAILURE = b"CreateProcess failed with error 1359: "
ATTEMPTS = 3


def is_start_failure(status, stdout, stderr):
    return status == 1 and stdout == b"" and stderr.startswith(START_FAILURE) and stderr.count(b"\n") == 1


def run(launch):
    """launch() -> (status, stdout, stderr), called again while Wine failed to start the game."""
    for attempt in range(1, ATTEMPTS + 1):
        status, stdout, stderr = launch()
        if attempt == ATTEMPTS or not is_start_failure(status, stdout, stderr):
            return status, stdout, stderr
        sys.stderr.write("note: Wine could not start the game (error 1359), attempt %d of %d; starting it again\n"
                         % (attempt, ATTEMPTS))
