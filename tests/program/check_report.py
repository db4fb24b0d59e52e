#!/usr/bin/env python3
"""Checks tesk_core_test as a user sees it: its listing, its report and its exit status.

Usage: check_report.py CHECK -- COMMAND...   (COMMAND runs the program, e.g. through wine)
"""
import argparse
import re
import subprocess
import sys


# The registration table: name (bytes, as Catch2 shows them), tag, assertions of a passing run.
TEST_CASES = [
    (b"CQuaternion::FromTwoVectors", b"[matrix]", 1080006),
    (b"Rotation matrices 1", b"[matrix]", 1200000),
    (b"4\xd74 Inverse", b"[matrix]", 360003),
    (b"TRS matrices", b"[matrix]", 120000),
    (b"TRS matrices - uniform scaling", b"[matrix]", 120000),
    (b"Create empty CString", b"[text]", 3),
    (b"Create CString from char array", b"[text]", 3),
    (b"Create CString with copy constructor", b"[text]", 4),
    (b"Create CString with move constructor", b"[text]", 3),
    (b"CString concatenation", b"[text]", 10),
]


def run(command, *args):
    result = subprocess.run(list(command) + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, timeout=600)
    # The Windows C runtime writes text mode: "\r\n" is a line end like "\n".
    return result.returncode, result.stdout.replace(b"\r\n", b"\n"), result.stderr.replace(b"\r\n", b"\n")


def fail(message, output=b""):
    sys.stderr.write("FAIL: %s\n" % message)
    if output:
        sys.stderr.buffer.write(b"--- program output ---\n" + output + b"\n")
    sys.exit(1)


def selector(name):
    """A command-line pattern that selects exactly this test case.

    Names with bytes outside ASCII are selected by a suffix wildcard: a foreign byte on the
    command line would go through Wine's code page conversion.
    """
    text = name.decode("latin-1")
    for i in range(len(text) - 1, -1, -1):
        if ord(text[i]) > 127:
            return "*" + text[i + 1:]
    return text


def xml_totals(output):
    """(test case names in order, successes, failures) of an XML report."""
    names = re.findall(rb'<TestCase name="([^"]*)"', output)
    totals = re.findall(rb'<OverallResults successes="(\d+)" failures="(\d+)"', output)
    if not totals:
        fail("no totals in the XML report", output)
    successes, failures = totals[-1]
    # The XML reporter escapes bytes that are not UTF-8 as \xNN.
    names = [re.sub(rb"\\x([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]), n) for n in names]
    return names, int(successes), int(failures)


def check_list(command):
    status, out, _ = run(command, "--list-tests")
    lines = out.split(b"\n")
    if lines[0] != b"All available test cases:":
        fail("listing does not start with its header", out)
    listed = []
    for line in lines[1:]:
        if line.startswith(b"      ["):
            listed[-1] = (listed[-1][0], line.strip())
        elif line.startswith(b"  "):
            listed.append((line[2:], None))
        else:
            break
    expected = [(name, tag) for name, tag, _ in TEST_CASES]
    if listed != expected:
        fail("listing %r, expected %r" % (listed, expected), out)
    if b"\n%d test cases\n" % len(TEST_CASES) not in out:
        fail("listing does not end with the count", out)
    if status != len(TEST_CASES):
        fail("listing exited with %d, expected the number listed, %d" % (status, len(TEST_CASES)))
    status, out, _ = run(command, "--list-test-names-only")
    if out.split(b"\n")[: len(TEST_CASES)] != [name for name, _, _ in TEST_CASES]:
        fail("names-only listing differs from the table", out)


def check_run_all(command):
    status, out, err = run(command)
    if status != 0:
        fail("a run without arguments exited with %d" % status, out + err)
    total = sum(count for _, _, count in TEST_CASES)
    summary = b"All tests passed (%d assertions in %d test cases)" % (total, len(TEST_CASES))
    if summary not in out:
        fail("summary %r missing" % summary, out)
    status, out, _ = run(command, "-r", "xml")
    names, successes, failures = xml_totals(out)
    if names != [name for name, _, _ in TEST_CASES]:
        fail("ran %r, expected the table's order" % names, out)
    if (successes, failures) != (total, 0):
        fail("%d passed and %d failed, expected %d and 0" % (successes, failures, total), out)


def check_counts(command):
    for name, _, count in TEST_CASES:
        status, out, _ = run(command, "-r", "xml", selector(name))
        names, successes, failures = xml_totals(out)
        if names != [name] or status != 0 or (successes, failures) != (count, 0):
            fail("%r: ran %r, exit %d, %d passed, %d failed; expected %d passed" %
                 (name, names, status, successes, failures, count), out)


def check_tags(command):
    for tag in sorted({tag for _, tag, _ in TEST_CASES}):
        expected = [(name, count) for name, t, count in TEST_CASES if t == tag]
        status, out, _ = run(command, "-r", "xml", tag.decode())
        names, successes, failures = xml_totals(out)
        if names != [name for name, _ in expected] or status != 0:
            fail("%s ran %r with exit %d" % (tag.decode(), names, status), out)
        if (successes, failures) != (sum(c for _, c in expected), 0):
            fail("%s: %d passed, %d failed" % (tag.decode(), successes, failures), out)


def check_bad_option(command):
    status, out, err = run(command, "--no-such-option")
    if status != 255:
        fail("an option that does not parse exited with %d, expected 255" % status, out + err)
    if b"Run with -? for usage" not in out + err:
        fail("no usage hint for an option that does not parse", out + err)


CHECKS = {
    "list": check_list,
    "run-all": check_run_all,
    "counts": check_counts,
    "tags": check_tags,
    "bad-option": check_bad_option,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    CHECKS[args.check](args.command)


if __name__ == "__main__":
    main()
