#!/usr/bin/env python3
"""A null dereference inside a test case is reported as a failure of that test case.

Usage: check_crash.py -- COMMAND...
"""
import subprocess
import sys

command = sys.argv[2:]
result = subprocess.run(command + ["-r", "xml"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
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
if not out.rstrip().endswith(b"</Catch>"):
    problems.append("the report was not closed")
if problems:
    sys.stdout.buffer.write(out)
    sys.exit("FAIL: " + "; ".join(problems))
print("crash reported inside its test case; exit status %d" % result.returncode)
