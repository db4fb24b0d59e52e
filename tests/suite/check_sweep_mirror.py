#!/usr/bin/env python3
"""The exhaustive sweep of the test cases evaluates what tesk_core_test asserts: each of the
test program's assertion texts is evaluated by the sweep, and the sweep evaluates nothing else.

Usage: check_sweep_mirror.py MATRIX_TEST CASE_SWEEP
"""
import re
import sys


def expressions(path, macro):
    with open(path, encoding="utf-8") as f:
        return re.findall(r"\b%s\( (.*) \);" % macro, f.read())


def main():
    test, sweep = sys.argv[1:3]
    asserted = expressions(test, "REQUIRE")
    evaluated = expressions(sweep, "EVALUATE")
    missing = sorted(set(asserted) - set(evaluated))
    extra = sorted(set(evaluated) - set(asserted))
    if not asserted or missing or extra:
        sys.exit("FAIL: the sweep does not mirror the test program\n  asserted, not swept: %r\n  swept, not asserted: %r"
                 % (missing, extra))
    print("%d assertion sites of the test program, %d evaluations in the sweep, the same %d texts"
          % (len(asserted), len(evaluated), len(set(asserted))))


if __name__ == "__main__":
    main()
