#!/usr/bin/env python3
"""Fails when a test command of this build would run a program of the host through the
cross-compiling emulator.

Usage: check_emulated_commands.py CTEST BUILD_DIR FORMAT -- EMULATOR...

FORMAT is the executable format that the emulator runs: pe-x86-64 (Wine), elf-aarch64 or
elf-riscv64 (qemu), wasm32-js (node: Emscripten's JavaScript glue with its .wasm module beside).
Wine runs a Linux program too and reports status 0 whatever it returned, so a test driver
started that way could never fail. Every test command that begins with EMULATOR must name a
program of FORMAT right after it.
"""
import json
import os
import struct
import subprocess
import sys

SELF = os.path.basename(__file__)


def executable_format(path):
    """'pe-x86-64', 'elf-x86-64', 'elf-aarch64', ... or a description of what the file is."""
    try:
        with open(path, "rb") as f:
            head = f.read(4096)
    except OSError as error:
        return "unreadable (%s)" % error.strerror
    if head[:2] == b"MZ" and len(head) >= 0x40:
        offset = struct.unpack_from("<I", head, 0x3C)[0]
        if head[offset:offset + 4] == b"PE\0\0":
            machine = struct.unpack_from("<H", head, offset + 4)[0]
            return {0x8664: "pe-x86-64", 0x14C: "pe-i386", 0xAA64: "pe-aarch64"}.get(machine, "pe-%#x" % machine)
    if head[:4] == b"\x7fELF" and len(head) >= 20:
        machine = struct.unpack_from("<H", head, 18)[0]
        if machine == 0xF3:
            return "elf-riscv64" if head[4] == 2 else "elf-riscv32"
        return {0x3E: "elf-x86-64", 0xB7: "elf-aarch64", 0x03: "elf-i386"}.get(machine, "elf-%#x" % machine)
    module = os.path.splitext(path)[0] + ".wasm"
    if path.endswith(".js") and os.path.exists(module):
        with open(module, "rb") as f:
            if f.read(4) == b"\0asm":
                return "wasm32-js"
    if head[:2] == b"#!":
        return "a script (%s)" % head.split(b"\n", 1)[0].decode(errors="replace")
    return "not an executable"


def main():
    if len(sys.argv) < 6 or sys.argv[4] != "--":
        sys.exit(__doc__)
    ctest, build_dir, wanted = sys.argv[1:4]
    emulator = sys.argv[5:]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, stdout=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, check=True)
    tests = json.loads(listing.stdout)["tests"]
    emulated = 0
    problems = []
    for test in tests:
        command = test.get("command") or []
        if any(SELF in part for part in command):
            continue
        if command[:len(emulator)] != emulator:
            continue
        emulated += 1
        program = command[len(emulator)] if len(command) > len(emulator) else ""
        found = executable_format(program) if program else "nothing"
        if found != wanted:
            problems.append("%s: the emulator runs %s, which is %s, not %s" % (test["name"], program, found, wanted))
    if problems:
        sys.exit("FAIL: %d test command(s) run a program the emulator cannot speak for:\n  %s"
                 % (len(problems), "\n  ".join(problems)))
    # A build that runs nothing through the emulator has lost the emulator's tests altogether.
    if emulated == 0:
        sys.exit("FAIL: none of the %d tests runs through the emulator %s" % (len(tests), " ".join(emulator)))
    print("%d of %d test commands run through the emulator, each a %s program" % (emulated, len(tests), wanted))


if __name__ == "__main__":
    main()
