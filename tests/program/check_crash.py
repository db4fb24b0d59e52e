#!/usr/bin/env python3
"""A null dereference inside a test case is reported as a failure of that test case.

Usage: check_crash.py -- COMMAND...

The report is Catch2's XML on standard output; it must be closed after the crash, with nothing
after it. Under Wine a crashed program starts the debugger named in its prefix (winedbg by
default), which writes its dump into the same standard output; the build's prefix names one
that prints nothing, as Windows does, and a dump after the report fails this check.
"""
import subprocess
import sys

command = sys.argv[2:]
result = subprocess.run(command + ["-r", "xml"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                        stdin=subprocess.DEVNULL, timeout=300)
out = result.stdout.replace(b"\r\n", b"\n")
problems = []
if result.returncode == 0:
    problems.append("exit status 0 after a crash")
if b'<TestCase name="passes first"' not in out:
    problems.append("the test case before the crash did not run")
crash = out.find(b'<TestCase name="null dereference"')
if crash < 0:
    problems.append("the crashing test case is not in the report")
elif b"SIGSEGV - Segmentation violation signal" not in out[crash:]:
    problems.append("the crash is not reported as SIGSEGV inside its test case")
end = out.rfind(b"</Catch>")
if end < 0:
    problems.append("the report was not closed")
elif out[end + len(b"</Catch>"):].strip():
    after = out[end + len(b"</Catch>"):].strip()
    problems.append("%d bytes follow the report on standard output%s" % (
        len(after), " (a debugger's dump: Wine's AeDebug setting)" if b"Unhandled exception" in after else ""))
if problems:
    sys.stdout.buffer.write(out + b"\n--- stderr ---\n" + result.stderr)
    sys.exit("FAIL: " + "; ".join(problems))
print("crash reported inside its test case, report closed; exit status %d" % result.returncode)
