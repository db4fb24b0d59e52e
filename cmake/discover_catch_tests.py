#!/usr/bin/env python3
"""Writes a CTest script with one test per Catch2 test case of a program.

Usage: discover_catch_tests.py OUTPUT LABELS -- COMMAND...   (COMMAND runs the program)

Like Catch2's own catch_discover_tests, but a name with bytes outside ASCII is selected by
a wildcard on its ASCII tail: Wine converts command-line bytes through the locale's code
page, so the program would not see the byte it listed. The CTest name shows such a name
decoded from Windows-1252.
"""
import subprocess
import sys


def bracket(text):
    return "[==[" + text + "]==]"


def selector(name):
    for i in range(len(name) - 1, -1, -1):
        if name[i] > 127:
            tail = name[i + 1:]
            break
    else:
        tail = None
    text = (name if tail is None else tail).decode("ascii")
    # Characters that Catch2's test-case patterns would parse.
    for char in ",[]":
        text = text.replace(char, "\\" + char)
    return text if tail is None else "*" + text


def main():
    output, labels, sep, *command = sys.argv[1:]
    if sep != "--" or not command:
        sys.exit(__doc__)
    result = subprocess.run(command + ["--list-test-names-only"], stdout=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=300)
    names = [line.rstrip(b"\r") for line in result.stdout.split(b"\n") if line.strip()]
    if not names:
        sys.exit("no test cases listed by %s" % " ".join(command))
    tails = [selector(name) for name in names]
    if len(set(tails)) != len(tails):
        sys.exit("test case names do not select uniquely: %r" % tails)
    lines = []
    for name, pattern in zip(names, tails):
        title = bracket(name.decode("cp1252"))
        # --warn NoTests: a selection that matches nothing fails instead of passing.
        lines.append("add_test(%s %s)" % (title, " ".join(bracket(part) for part in command + [pattern, "--warn", "NoTests"])))
        lines.append("set_tests_properties(%s PROPERTIES LABELS %s)" % (title, bracket(labels)))
    with open(output, "w", encoding="utf-8") as script:
        script.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
