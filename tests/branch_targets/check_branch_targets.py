#!/usr/bin/env python3
"""Every global function of an archive built with -fcf-protection begins with endbr64.

Usage: check_branch_targets.py OBJDUMP READELF ARCHIVE

Each object must also carry the x86 IBT property (readelf -n), which the linker needs from
every input to mark a program for indirect-branch tracking: without it the archive was not
built as the check assumes.
"""
import re
import subprocess
import sys

MEMBER = re.compile(r"^(\S+):\s+file format ")
SECTION = re.compile(r"^Disassembly of section (\S+):$")
LABEL = re.compile(r"^([0-9a-f]+) <(.+)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(\S+)")
# objdump -t: value, flags (binding g or w, type F), section, size, name.
SYMBOL = re.compile(r"^([0-9a-f]+) ([gw]) .{4}F (\S+)\s+[0-9a-f]+\s+(\S+)$")


def output(*command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL).stdout.decode()


def main():
    objdump, readelf, archive = sys.argv[1:]
    # The defined global functions, by where they start (aliases share a start).
    functions = {}
    member = None
    members = []
    for line in output(objdump, "-t", archive).splitlines():
        found = MEMBER.match(line)
        if found:
            member = found.group(1)
            members.append(member)
            continue
        symbol = SYMBOL.match(line)
        if symbol and symbol.group(3) != "*UND*":
            functions[symbol.group(4)] = (member, symbol.group(3), int(symbol.group(1), 16))
    # The first instruction at each labelled start.
    first = {}
    member = section = start = None
    for line in output(objdump, "-d", "--no-show-raw-insn", archive).splitlines():
        for pattern in (MEMBER, SECTION):
            found = pattern.match(line)
            if found:
                if pattern is MEMBER:
                    member = found.group(1)
                else:
                    section = found.group(1)
                start = None
        label = LABEL.match(line)
        if label:
            start = (member, section, int(label.group(1), 16))
            continue
        instruction = INSTRUCTION.match(line)
        if instruction and start is not None:
            first.setdefault(start, instruction.group(1))
            start = None

    failures = []
    marked = len(re.findall(r"x86 feature: .*IBT", output(readelf, "-nW", archive)))
    if marked != len(members):
        failures.append("%d of the archive's %d objects carry the IBT property: not built with -fcf-protection"
                        % (marked, len(members)))
    if not functions:
        failures.append("no global functions found in %s" % archive)
    for name, where in sorted(functions.items()):
        if first.get(where) != "endbr64":
            failures.append("%s (%s) begins with %s, not endbr64: an indirect call or jump to it faults under "
                            "indirect-branch tracking" % (name, where[0], first.get(where, "nothing")))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("%d global functions in %d objects, each beginning with endbr64; every object marked IBT"
          % (len(functions), len(members)))


if __name__ == "__main__":
    main()
