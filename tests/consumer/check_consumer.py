#!/usr/bin/env python3
"""Installs the build into a fresh prefix, builds the consumer project against it and runs it.

Usage: check_consumer.py CMAKE BUILD_DIR WORK_DIR TOOLCHAIN_OR_EMPTY -- [EMULATOR...]
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run(*command):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL)


def main():
    cmake, build_dir, work, toolchain, sep, *emulator = sys.argv[1:]
    assert sep == "--"
    shutil.rmtree(work, ignore_errors=True)
    prefix = os.path.join(work, "prefix")
    run(cmake, "--install", build_dir, "--prefix", prefix)

    windows = bool(toolchain)
    expected = [
        "include/tesk_core/Matrix4f.h",
        "include/tesk_core/String.h",
        "lib/libtesk_core.a",
        "lib/cmake/tesk_core/tesk_coreConfig.cmake",
        "lib/cmake/tesk_core/tesk_coreConfigVersion.cmake",
        "lib/cmake/tesk_core/tesk_coreTargets.cmake",
        "bin/tesk_core_test" + (".exe" if windows else ""),
    ]
    missing = [path for path in expected if not os.path.exists(os.path.join(prefix, path))]
    if missing:
        sys.exit("not installed: %s" % ", ".join(missing))
    with open(os.path.join(prefix, "lib/cmake/tesk_core/tesk_coreTargets.cmake")) as targets:
        exported = targets.read()
    for flag in ("-Werror", "-Wall", "-Wpedantic"):
        if flag in exported:
            sys.exit("the package hands our own build's %s to its users" % flag)

    consumer_build = os.path.join(work, "build")
    configure = [cmake, "-S", HERE, "-B", consumer_build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-Dtesk_core_DIR=" + os.path.join(prefix, "lib/cmake/tesk_core")]
    if windows:
        configure.append("-DCMAKE_TOOLCHAIN_FILE=" + toolchain)
    run(*configure)
    run(cmake, "--build", consumer_build)

    program = os.path.join(consumer_build, "consumer" + (".exe" if windows else ""))
    result = subprocess.run(emulator + [program], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    output = result.stdout.replace(b"\r\n", b"\n")
    if result.returncode != 0 or output != b"tesk_core works\n":
        sys.exit("consumer exited %d with %r" % (result.returncode, output))
    print("consumer built against the installed package and ran: %s" % output.decode().strip())


if __name__ == "__main__":
    main()
