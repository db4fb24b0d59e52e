#!/usr/bin/env python3
"""Writes the seed corpus of the CString fuzz target (fuzz/corpus/string).

An input is a list of operations: an operation byte, a slot byte (target + 4 * A + 16 * B)
and the operation's own bytes. The seeds cover each operation once, NUL bytes inside texts,
one object used as both operands, and comparisons of texts that are almost equal.
"""
import pathlib

DEFAULT, ARRAY, COPY, MOVE, CAT_CC, CAT_XC, CAT_AC, CAT_CA, CAT_XA, CAT_CCH, CAT_XCH, EQUAL, PRINT = range(13)


def slots(target, a=0, b=0):
    return target + 4 * a + 16 * b


def array(text):
    return bytes([len(text)]) + text


SEEDS = {
    "construct": [DEFAULT, slots(0), ARRAY, slots(1), *array(b"Hello world!"), COPY, slots(2, 1),
                  MOVE, slots(3, 2), EQUAL, slots(0, 1, 3), PRINT, slots(0, 3)],
    "forms": [ARRAY, slots(0), *array(b"Hello world!"), ARRAY, slots(1), *array(b"Lorem ipsum"),
              CAT_CC, slots(2, 0, 1), CAT_XC, slots(3, 2, 1), CAT_AC, slots(2, 0, 1), 0, *array(b"<<"),
              CAT_CA, slots(2, 1), 0, *array(b"!?"), CAT_XA, slots(0, 1), *array(b"!"),
              CAT_CCH, slots(1, 0), ord("!"), CAT_XCH, slots(2, 1), ord("?"), EQUAL, slots(0, 2, 3)],
    "embedded_nul": [ARRAY, slots(0), *array(b"ab\0cd"), CAT_CCH, slots(0, 0), 0, CAT_CA, slots(0, 0), 0, *array(b"cd"),
            COPY, slots(1, 0), CAT_CC, slots(2, 0, 1), CAT_XC, slots(3, 1, 0), PRINT, slots(0, 0),
            EQUAL, slots(0, 0, 1), CAT_XCH, slots(1, 3), 0, MOVE, slots(2, 1)],
    "alias": [ARRAY, slots(0), *array(b"abc"), CAT_CC, slots(1, 0, 0), CAT_XC, slots(2, 1, 1),
              CAT_CA, slots(3, 2), 1, CAT_AC, slots(3, 0, 3), 1, CAT_XC, slots(0, 0, 0), EQUAL, slots(0, 0, 0)],
    # == against texts that differ only in the last byte, in letter case, by length, and by a
    # trailing NUL byte.
    "compare": [ARRAY, slots(0), *array(b"abc"), ARRAY, slots(1), *array(b"abd"), EQUAL, slots(0, 0, 1),
                ARRAY, slots(2), *array(b"ABC"), EQUAL, slots(0, 0, 2), ARRAY, slots(3), *array(b"ab"),
                EQUAL, slots(0, 0, 3), CAT_CCH, slots(1, 3), 0, EQUAL, slots(0, 1, 3), EQUAL, slots(0, 3, 1)],
    "long": [ARRAY, slots(0), *array(b"a text well past any small-string buffer, on the heap"),
             CAT_CC, slots(0, 0, 0), CAT_CC, slots(0, 0, 0), CAT_XA, slots(1, 0), *array(b"!"),
             MOVE, slots(2, 1), CAT_XC, slots(3, 2, 2)],
}

if __name__ == "__main__":
    out = pathlib.Path(__file__).resolve().parent / "corpus" / "string"
    out.mkdir(parents=True, exist_ok=True)
    for name, ops in SEEDS.items():
        (out / name).write_bytes(bytes(ops))
