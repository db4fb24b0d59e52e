#!/usr/bin/env python3
"""The installed package as a game's build uses it.

Usage: check_consumer.py CMAKE SOURCE_DIR BUILD_DIR WORK_DIR TOOLCHAIN_OR_EMPTY -- [EMULATOR...]

Installs BUILD_DIR into a fresh prefix, beside a Debug build of the library alone; then checks
what the prefix holds, builds and runs the consumer project (tests/consumer/installed) against
it in Release and in Debug, with the compiler of the build and, natively, with clang++ too; on a
CPU with AVX2 and FMA its fast-math units must digest the header math as tests/digest does while
their own a * b + c fuses. Asks the package for several versions, builds the consumer's main
unit with pkg-config's flags alone, and makes the CPack archive.
"""
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DIGEST = os.path.join(HERE, "..", "digest")


def run(*command, **options):
    print("+", " ".join(command), flush=True)
    return subprocess.run(command, check=True, stdin=subprocess.DEVNULL, **options)


def fail(message):
    sys.exit("FAIL: " + message)


def cpu_has_fma():
    try:
        with open("/proc/cpuinfo") as f:
            flags = next((line for line in f if line.startswith("flags")), "").split()
    except OSError:
        return False
    return {"avx2", "fma", "bmi2"} <= set(flags)


class Consumer:
    def __init__(self, cmake, prefix, work, toolchain, emulator):
        self.cmake, self.prefix, self.work, self.toolchain, self.emulator = cmake, prefix, work, toolchain, emulator
        self.exe = ".exe" if toolchain else ""

    def build(self, name, build_type, cxx=None, fast_math=False):
        directory = os.path.join(self.work, name)
        configure = [self.cmake, "-S", os.path.join(HERE, "installed"), "-B", directory, "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=" + build_type, "-DCMAKE_PREFIX_PATH=" + self.prefix,
                     "-Dtesk_core_DIR=" + os.path.join(self.prefix, "lib/cmake/tesk_core"),
                     "-DFAST_MATH_UNITS=" + ("ON" if fast_math else "OFF")]
        if fast_math:
            configure.append("-DTESK_DIGEST_SOURCE=" + os.path.join(DIGEST, "digest.cpp"))
        if self.toolchain:
            configure.append("-DCMAKE_TOOLCHAIN_FILE=" + self.toolchain)
        if cxx:
            configure.append("-DCMAKE_CXX_COMPILER=" + cxx)
        run(*configure, stdout=subprocess.DEVNULL)
        run(self.cmake, "--build", directory, stdout=subprocess.DEVNULL)
        return directory

    def run_program(self, directory, name):
        result = subprocess.run(self.emulator + [os.path.join(directory, name + self.exe)], stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=600)
        return result.returncode, result.stdout.replace(b"\r\n", b"\n").decode()

    def check_works(self, directory, what):
        status, output = self.run_program(directory, "consumer")
        if status != 0 or output != "tesk_core works\n":
            fail("%s: consumer exited %d with %r" % (what, status, output))
        print("%s: the consumer works" % what)

    def check_fast_math(self, directory, what):
        status, output = self.run_program(directory, "consumer_fast_math_digest")
        with open(os.path.join(DIGEST, "expected.txt")) as f:
            expected = f.read()
        if status != 0 or output != expected:
            fail("%s: a fast-math unit's digests of the header math differ from ours:\n%s" % (what, output))
        status, output = self.run_program(directory, "consumer_fast_math_own")
        if output != "own a * b + c: fused\n":
            fail("%s: the fast-math unit's own code does not fuse: %r" % (what, output))
        print("%s: a unit built with -ffast-math -march=x86-64-v3 digests the header math as we do, "
              "and its own a * b + c fuses" % what)


def install_debug_library(cmake, source, work, toolchain, prefix):
    """The library alone in Debug, installed into the same prefix."""
    directory = os.path.join(work, "debug-library")
    configure = [cmake, "-S", source, "-B", directory, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                 "-DTESK_BUILD_TEST_PROGRAM=OFF", "-DTESK_BUILD_LAUNCHER=OFF", "-DTESK_BUILD_TESTS=OFF"]
    if toolchain:
        configure.append("-DCMAKE_TOOLCHAIN_FILE=" + toolchain)
    run(*configure, stdout=subprocess.DEVNULL)
    run(cmake, "--build", directory, stdout=subprocess.DEVNULL)
    run(cmake, "--install", directory, "--prefix", prefix, stdout=subprocess.DEVNULL)


def check_installed(prefix, windows):
    expected = [
        "include/tesk_core/Matrix4f.h",
        "include/tesk_core/String.h",
        "include/tesk_core/Version.h",
        "include/tesk_core/impl/StrictFloatBegin.h",
        "lib/libtesk_core.a",
        "lib/libtesk_cored.a",
        "lib/cmake/tesk_core/tesk_coreConfig.cmake",
        "lib/cmake/tesk_core/tesk_coreConfigVersion.cmake",
        "lib/cmake/tesk_core/tesk_coreTargets.cmake",
        "lib/cmake/tesk_core/tesk_coreTargets-debug.cmake",
        "lib/cmake/tesk_core/tesk_coreTargets-relwithdebinfo.cmake",
        "lib/cmake/tesk_core/tesk_coreCompilerOptions.cmake",
        "lib/pkgconfig/tesk_core.pc",
        "share/doc/tesk_core/LICENSE",
        "bin/tesk_core_test" + (".exe" if windows else ""),
    ]
    missing = [path for path in expected if not os.path.exists(os.path.join(prefix, path))]
    if missing:
        fail("not installed: %s" % ", ".join(missing))
    stray = [path for path in ("include/tesk_core/Version.h.in",) if os.path.exists(os.path.join(prefix, path))]
    if stray:
        fail("installed by mistake: %s" % ", ".join(stray))
    with open(os.path.join(prefix, "lib/cmake/tesk_core/tesk_coreTargets.cmake")) as targets:
        exported = targets.read()
    for flag in ("-Werror", "-Wall", "-Wpedantic", "/W4", "-ffp-contract=off", "-fno-fast-math"):
        if flag in exported:
            fail("the package hands our own build's %s to its users" % flag)
    print("installed: %d files checked, Debug and release libraries side by side" % len(expected))


def check_versions(cmake, prefix, work):
    cases = [("0.1", True), ("0.1.0", True), ("0.1.1", False), ("0", False), ("0.2", False), ("1.0", False)]
    for request, wanted in cases:
        directory = os.path.join(work, "version-" + request.replace(".", "_"))
        result = run(cmake, "-S", os.path.join(HERE, "version"), "-B", directory, "-G", "Ninja",
                     "-DREQUEST=" + request, "-DCMAKE_PREFIX_PATH=" + prefix, stdout=subprocess.PIPE)
        found = re.search(rb"found=(\w+)", result.stdout).group(1) in (b"1", b"TRUE", b"ON")
        if found != wanted:
            fail("find_package(tesk_core %s): found=%s, expected %s" % (request, found, wanted))
    print("versions: %s" % ", ".join("%s %s" % (r, "found" if w else "refused") for r, w in cases))


def check_pkg_config(prefix, work, cxx, emulator, windows):
    pkg_config = shutil.which("pkg-config")
    if not pkg_config:
        fail("pkg-config not found (Debian package pkg-config)")
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    flags = run(pkg_config, "--cflags", "--libs", "tesk_core", env=env, stdout=subprocess.PIPE).stdout.decode().split()
    program = os.path.join(work, "pkg-config-consumer" + (".exe" if windows else ""))
    link = ["-static"] if windows else []
    run(cxx, "-std=c++17", "-O2", os.path.join(HERE, "installed", "main.cpp"), "-o", program, *flags, *link)
    result = subprocess.run(emulator + [program], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=600)
    if result.returncode != 0 or result.stdout.replace(b"\r\n", b"\n") != b"tesk_core works\n":
        fail("the pkg-config build exited %d with %r" % (result.returncode, result.stdout))
    print("pkg-config: %s builds the consumer with %s" % (os.path.basename(cxx), " ".join(flags)))


def check_cpack(build_dir, work, windows):
    directory = os.path.join(work, "packages")
    run("cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", directory, stdout=subprocess.DEVNULL)
    with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
        version = re.search(r"CMAKE_PROJECT_VERSION:STATIC=(\S+)", f.read()).group(1)
    name = "tesk_core-%s-%s" % (version, "win64.zip" if windows else "Linux.tar.gz")
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        fail("no package %s in %s: %s" % (name, directory, os.listdir(directory)))
    if windows:
        with zipfile.ZipFile(path) as archive:
            members = archive.namelist()
    else:
        with tarfile.open(path) as archive:
            members = archive.getnames()
    top = name[: -len(".zip") if windows else -len(".tar.gz")]
    for wanted in ("include/tesk_core/Vector.h", "lib/libtesk_core.a", "lib/cmake/tesk_core/tesk_coreConfig.cmake",
                   "lib/pkgconfig/tesk_core.pc", "share/doc/tesk_core/LICENSE"):
        if "%s/%s" % (top, wanted) not in members:
            fail("%s lacks %s" % (name, wanted))
    print("cpack: %s, %d entries" % (name, len(members)))


def main():
    cmake, source, build_dir, work, toolchain, separator, *emulator = sys.argv[1:]
    if separator != "--":
        sys.exit(__doc__)
    windows = bool(toolchain)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    prefix = os.path.join(work, "prefix")
    install_debug_library(cmake, source, work, toolchain, prefix)
    run(cmake, "--install", build_dir, "--prefix", prefix, stdout=subprocess.DEVNULL)
    check_installed(prefix, windows)

    consumer = Consumer(cmake, prefix, work, toolchain, emulator)
    fast_math = cpu_has_fma()
    if not fast_math:
        print("this CPU lacks AVX2 or FMA: the fast-math units are left out")
    # RelWithDebInfo, the configuration of the build installed beside the Debug library.
    release = consumer.build("release", "RelWithDebInfo", fast_math=fast_math)
    consumer.check_works(release, "RelWithDebInfo")
    with open(os.path.join(release, "build.ninja")) as f:
        if "libtesk_cored.a" in f.read():
            fail("the RelWithDebInfo consumer links the Debug library")
    if fast_math:
        consumer.check_fast_math(release, "MinGW g++" if windows else "g++")
    debug = consumer.build("debug", "Debug")
    consumer.check_works(debug, "Debug")
    with open(os.path.join(debug, "build.ninja")) as f:
        if "libtesk_cored.a" not in f.read():
            fail("the Debug consumer does not link the Debug library")
    compiler = "x86_64-w64-mingw32-g++-posix" if windows else "g++"
    if not windows and shutil.which("clang++"):
        clang = consumer.build("clang", "RelWithDebInfo", cxx="clang++", fast_math=fast_math)
        consumer.check_works(clang, "clang++")
        if fast_math:
            consumer.check_fast_math(clang, "clang++")

    check_versions(cmake, prefix, work)
    check_pkg_config(prefix, work, shutil.which(compiler), emulator, windows)
    check_cpack(build_dir, work, windows)


if __name__ == "__main__":
    main()
