#!/usr/bin/env python3
"""The installed package as a game's build uses it.

Usage: check_consumer.py CMAKE SOURCE_DIR BUILD_DIR WORK_DIR TOOLCHAIN_OR_EMPTY -- [EMULATOR...]

Installs BUILD_DIR into a fresh prefix, then a Debug build of the library (and the launcher)
into the same prefix, and checks:

- a prefix holding that Debug library alone: a game's Debug and Release link it and run;
- what the prefix holds (impl/Avx.h and impl/KernelSets.h not), each pkg-config file naming its
  own library, the include directory exported once, and bin/ still holding the release programs;
- which library every configuration of a game links: Ninja Multi-Config's Release, MinSizeRel,
  RelWithDebInfo, Debug and one of the game's own, single-config Release, Debug and none;
- the consumer project (tests/consumer/installed) built and run in Release and Debug (and,
  natively, with clang++ and no build type), found through CMAKE_PREFIX_PATH alone (in a cross
  build too): units with global names of their own that use ours as tesk:: names
  (TESK_NO_GLOBAL_NAMES), alone and in unity builds; the library in a plugin built with hidden
  visibility, which must export none of our symbols and agree with its host's own copy of the
  library; natively also a plugin of a library built with TESK_HIDDEN_SYMBOLS off, which must
  link and export ours;
- for MinGW, a toolchain file of a game's own (tests/consumer/game-mingw-w64.cmake), and the
  project's with the environment's CMAKE_PREFIX_PATH, finding the package;
- units with a game's floating-point options (-ffast-math at the x86-64 baseline, x86-64-v3 and
  -march=native; on ARM64; with g++ each fast-math option alone that it shows by a macro, whose
  strict region in the headers must open for each) through CMake and through pkg-config, with the build's compiler and,
  natively, clang++ and the ARM64 cross compilers under qemu: each must digest the header math
  as tests/digest does and its own a * b + c must fuse as its options say; where the headers
  cannot keep an option off (clang's -ffast-math on ARM64) they must stop the unit with an
  #error that names it;
- every public header clean at strict warnings (g++ and clang++, C++17/20/23, x86-64, ARM64 and
  the scalar kernels; clang's -Weverything), and each stopping a C++14 unit with an #error;
- natively, the headers preprocessed with cl's predefined macros (x64, ARM64): the kernels cl
  can compile and none of g++'s extensions;
- the versions the package accepts, and the CPack archives (the library's holds the library).
"""
import concurrent.futures
import filecmp
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DIGEST = os.path.join(HERE, "..", "digest")
DIGEST_SOURCE = os.path.join(DIGEST, "digest.cpp")
STUBS = os.path.join(HERE, "..", "msvc", "stubs")
QEMU_ARM64 = ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"]
JOBS = max(2, len(os.sched_getaffinity(0)))

# The warnings a studio builds with; clang also gets -Weverything less the C++98 groups.
STRICT_WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wconversion", "-Wsign-conversion", "-Wshadow",
                   "-Wold-style-cast", "-Wdouble-promotion", "-Wcast-align", "-Wundef", "-Werror"]
CLANG_EVERYTHING = ["-Weverything", "-Wno-c++98-compat", "-Wno-c++98-compat-pedantic"]
# C++23 is c++2b for clang 14 (g++ 12 takes either name).
STANDARDS = ["c++17", "c++20", "c++2b"]

failures = []


def run(*command):
    """Runs a step that every later check needs; its failure ends the check with its output."""
    print("+", " ".join(command), flush=True)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            timeout=1200)
    output = result.stdout.decode(errors="replace")
    if result.returncode != 0:
        sys.stdout.write(output[-6000:])
        fail("`%s` exited with %d" % (" ".join(command), result.returncode))
    return output


def fail(message):
    sys.exit("FAIL: " + message)


def problem(message):
    """A failure that does not stop the checks that do not depend on it."""
    print("FAIL: " + message, flush=True)
    failures.append(message)


def cpu_flags():
    try:
        with open("/proc/cpuinfo") as f:
            return set(next((line for line in f if line.startswith("flags")), "").split())
    except OSError:
        return set()


def quiet(command, env=None, cwd=None):
    """Runs command, returns (status, output) without raising."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                            env=env, cwd=cwd, timeout=600)
    return result.returncode, result.stdout.decode(errors="replace")


def parallel(function, items):
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        return list(pool.map(function, items))


# Whether the build under test has the portable trigonometry (TESK_PORTABLE_TRIG): every library
# built here makes the same choice, and the digests are that choice's.
PORTABLE_TRIG = False


def expected_digests():
    name = "expected-portable-trig.txt" if PORTABLE_TRIG else "expected.txt"
    with open(os.path.join(DIGEST, name)) as f:
        return f.read()


def digest_differences(output):
    expected = expected_digests().splitlines()
    actual = output.replace("\r\n", "\n").splitlines()
    if actual == expected:
        return ""
    return ", ".join(a.split()[0] if a.split() else "(empty)" for a, e in zip(actual, expected) if a != e) or \
        "%d lines, expected %d" % (len(actual), len(expected))


class Platform:
    """A compiler and the target it builds for, with what runs its programs."""

    def __init__(self, name, cxx, toolchain, emulator, windows=False):
        self.name, self.cxx, self.toolchain, self.emulator, self.windows = name, cxx, toolchain, emulator, windows
        self.exe = ".exe" if windows else ""

    def run_program(self, path):
        result = subprocess.run(self.emulator + [path + self.exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=600)
        return result.returncode, result.stdout.replace(b"\r\n", b"\n").decode(errors="replace")


# ---- what the prefix holds ------------------------------------------------------------------


def install_library(cmake, source, work, toolchain, prefix, build_type, name, options=()):
    """The library alone, built from source and installed into prefix."""
    directory = os.path.join(work, name)
    configure = [cmake, "-S", source, "-B", directory, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=" + build_type,
                 "-DTESK_BUILD_TEST_PROGRAM=OFF", "-DTESK_BUILD_LAUNCHER=OFF", "-DTESK_BUILD_TESTS=OFF",
                 "-DTESK_PORTABLE_TRIG=" + ("ON" if PORTABLE_TRIG else "OFF"), *options]
    if toolchain:
        configure.append("-DCMAKE_TOOLCHAIN_FILE=" + toolchain)
    run(*configure)
    run(cmake, "--build", directory)
    run(cmake, "--install", directory, "--prefix", prefix)


def pkg_config(prefix, module, *what):
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    status, output = quiet(["pkg-config", *what, module], env=env)
    if status != 0:
        fail("pkg-config %s %s: %s" % (" ".join(what), module, output.strip()))
    return output.split()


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
        "lib/pkgconfig/tesk_cored.pc",
        "share/doc/tesk_core/LICENSE",
        "bin/tesk_core_test" + (".exe" if windows else ""),
        "bin/velmarith_win_console" + (".exe" if windows else ""),
    ]
    missing = [path for path in expected if not os.path.exists(os.path.join(prefix, path))]
    if missing:
        fail("not installed: %s" % ", ".join(missing))
    # Avx.h and KernelSets.h declare the library's own kernels: an installed header that included
    # one would fail every unit, which the warnings check below would show.
    stray = [path for path in ("include/tesk_core/Version.h.in", "include/tesk_core/impl/Avx.h",
                               "include/tesk_core/impl/KernelSets.h")
             if os.path.exists(os.path.join(prefix, path))]
    if stray:
        fail("installed by mistake: %s" % ", ".join(stray))
    with open(os.path.join(prefix, "lib/cmake/tesk_core/tesk_coreTargets.cmake")) as targets:
        exported = targets.read()
    for flag in ("-Werror", "-Wall", "-Wpedantic", "/W4", "-ffp-contract=off", "-fno-fast-math"):
        if flag in exported:
            fail("the package hands our own build's %s to its users" % flag)
    includes = re.findall(r'INTERFACE_INCLUDE_DIRECTORIES "([^"]*)"', exported)
    if includes != ["${_IMPORT_PREFIX}/include"]:
        fail("the exported target's include directories: %s, expected ${_IMPORT_PREFIX}/include once" % includes)
    for module, library in (("tesk_core", "-ltesk_core"), ("tesk_cored", "-ltesk_cored")):
        libs = pkg_config(prefix, module, "--libs")
        if library not in libs:
            fail("pkg-config --libs %s gives %s, expected %s" % (module, " ".join(libs), library))
    print("installed: %d files checked, Debug and release libraries side by side, tesk_core.pc and "
          "tesk_cored.pc naming theirs, impl/Avx.h and impl/KernelSets.h left out, the include directory "
          "exported once" % len(expected))


def check_release_programs(prefix, build_dir, debug_dir, windows):
    """The prefix's programs are the release build's, byte for byte, after the Debug install."""
    exe = ".exe" if windows else ""
    programs = (("tesk_core_test", "tesk_core/test"), ("velmarith_win_console", "win_console"))
    for name, where in programs:
        installed = os.path.join(prefix, "bin", name + exe)
        if not filecmp.cmp(installed, os.path.join(build_dir, where, name + exe), shallow=False):
            debug = os.path.join(debug_dir, where, name + exe)
            problem("bin/%s is not the release build's program after the Debug install%s" %
                    (name + exe, " (it is the Debug one)" if os.path.exists(debug) and
                     filecmp.cmp(installed, debug, shallow=False) else ""))
            return
    print("programs: bin/ keeps the release build's %s after the Debug install" %
          " and ".join(name + exe for name, _ in programs))


# ---- the CMake package ----------------------------------------------------------------------


class Project:
    """The consumer project (tests/consumer/installed) configured for one platform."""

    def __init__(self, cmake, prefix, work, platform):
        self.cmake, self.prefix, self.work, self.platform = cmake, prefix, work, platform

    def configure(self, name, build_type=None, generator="Ninja", units=(), refused=(), plugin=False, extra=()):
        directory = os.path.join(self.work, name)
        # CMAKE_PREFIX_PATH alone, as the README says: in a cross build too.
        command = [self.cmake, "-S", os.path.join(HERE, "installed"), "-B", directory, "-G", generator,
                   "-DCMAKE_PREFIX_PATH=" + self.prefix, "-DTESK_DIGEST_SOURCE=" + DIGEST_SOURCE, "-DPLUGIN=" + ("ON" if plugin else "OFF"),
                   "-DDIGEST_UNITS=" + ";".join(unit.name for unit in units),
                   "-DREFUSED_UNITS=" + ";".join(unit.name for unit in refused)]
        if build_type is not None:
            command.append("-DCMAKE_BUILD_TYPE=" + build_type)
        for unit in list(units) + list(refused):
            command.append("-DDIGEST_OPTIONS_%s=%s" % (unit.name, ";".join(unit.options)))
        if self.platform.toolchain:
            command.append("-DCMAKE_TOOLCHAIN_FILE=" + self.platform.toolchain)
        if self.platform.cxx:
            command.append("-DCMAKE_CXX_COMPILER=" + self.platform.cxx)
        run(*command, *extra)
        return directory

    def build(self, name, **options):
        directory = self.configure(name, **options)
        run(self.cmake, "--build", directory)
        return directory


def linked_library(ninja_files):
    text = "".join(open(path).read() for path in ninja_files)
    names = sorted(set(re.findall(r"libtesk_cored?\.a", text)))
    return names[0] if len(names) == 1 else " and ".join(names) or "nothing of ours"


def check_configurations(project, release, debug, none):
    """The library each configuration links: Debug the Debug one, every other an optimised one."""
    configs = ["Release", "MinSizeRel", "RelWithDebInfo", "Debug", "Profile"]
    multi = project.configure("configurations", generator="Ninja Multi-Config",
                              extra=["-DCMAKE_CONFIGURATION_TYPES=" + ";".join(configs)])
    seen = []
    for config in configs:
        seen.append(("Ninja Multi-Config " + config,
                     linked_library(glob.glob(os.path.join(multi, "CMakeFiles", "impl-%s.ninja" % config))),
                     config == "Debug"))
    for what, directory, is_debug in (("Release", release, False), ("Debug", debug, True), ("no build type", none, False)):
        if directory:
            seen.append((what, linked_library([os.path.join(directory, "build.ninja")]), is_debug))
    for what, library, is_debug in seen:
        wanted = "libtesk_cored.a" if is_debug else "libtesk_core.a"
        if library != wanted:
            problem("a game's %s links %s, expected %s" % (what, library, wanted))
    print("configurations: %s" % ", ".join("%s links %s" % (what, library) for what, library, _ in seen))


def check_debug_only(cmake, work, debug_build, platform):
    """A prefix holding only the Debug library: a game's Debug and Release configure, build, link
    libtesk_cored.a (the one configuration there is) and run."""
    prefix = os.path.join(work, "prefix-debug-only")
    run(cmake, "--install", debug_build, "--prefix", prefix)
    project = Project(cmake, prefix, work, platform)
    directory = os.path.join(work, "debug-only")
    command = [cmake, "-S", os.path.join(HERE, "installed"), "-B", directory, "-G", "Ninja Multi-Config",
               "-DCMAKE_CONFIGURATION_TYPES=Debug;Release", "-DCMAKE_PREFIX_PATH=" + prefix,
               "-Dtesk_core_DIR=" + os.path.join(prefix, "lib/cmake/tesk_core")]
    if platform.toolchain:
        command.append("-DCMAKE_TOOLCHAIN_FILE=" + platform.toolchain)
    status, output = quiet(command)
    if status != 0:
        problem("a game against a Debug-only install does not configure:\n%s" % "\n".join(
            line for line in output.splitlines() if "Error" in line or "IMPORTED" in line or "tesk_core" in line))
        return
    seen = []
    for config in ("Debug", "Release"):
        status, output = quiet([cmake, "--build", directory, "--config", config])
        if status != 0:
            problem("a game's %s against a Debug-only install does not build:\n%s" % (config, output[-3000:]))
            continue
        library = linked_library(glob.glob(os.path.join(directory, "CMakeFiles", "impl-%s.ninja" % config)))
        if library != "libtesk_cored.a":
            problem("a game's %s against a Debug-only install links %s, expected libtesk_cored.a" % (config, library))
            continue
        if check_program(project.platform, os.path.join(directory, config), "consumer", "tesk_core works\n"):
            seen.append(config)
    if seen:
        print("Debug-only install: a game's %s configure, build, link libtesk_cored.a and run" % " and ".join(seen))


def check_program(platform, directory, name, expected):
    status, output = platform.run_program(os.path.join(directory, name))
    if status != 0 or output != expected:
        problem("%s: %s exited %d with %r, expected %r" % (platform.name, name, status, output, expected))
        return False
    return True


def unity_sources(directory, target):
    """The sources a target's unity units include, by file name."""
    text = "".join(open(path).read() for path in
                   glob.glob(os.path.join(directory, "CMakeFiles", target + ".dir", "**", "unity_*_cxx.cxx"), recursive=True))
    return sorted(set(re.findall(r'#include "[^"]*/(\w+\.cpp)"', text)))


def check_consumer_build(platform, directory, what):
    ok = check_program(platform, directory, "consumer", "tesk_core works\n")
    ok = check_program(platform, directory, "consumer_own_names", "names: both\n") and ok
    # The unity units must hold what the README's two ways say, or the builds prove nothing.
    for target, wanted in (("consumer_unity", ["unity_main.cpp", "unity_own_names.cpp", "unity_tesk_names.cpp"]),
                           ("consumer_unity_alone", ["unity_global_names.cpp", "unity_main.cpp"])):
        included = unity_sources(directory, target)
        if included != wanted:
            problem("%s %s: %s's unity units include %s, expected %s" % (platform.name, what, target, included, wanted))
            ok = False
        ok = check_program(platform, directory, target, "unity: both\n") and ok
    if ok:
        print("%s %s: the consumer works; units with their own CString, CVector3f, AlmostEqual and int32 use ours "
              "as tesk:: names, alone and in unity builds (TESK_NO_GLOBAL_NAMES for the target, or the unit "
              "outside the unity unit)" % (platform.name, what))


def plugin_exports(platform, directory):
    """The names the plugin's shared object exports: ELF's dynamic symbols (demangled), or the
    DLL's export table."""
    if platform.windows:
        paths = glob.glob(os.path.join(directory, "*consumer_plugin.dll"))
        command = ["x86_64-w64-mingw32-objdump", "-p"]
    else:
        paths = glob.glob(os.path.join(directory, "libconsumer_plugin.so"))
        command = ["nm", "-D", "--defined-only", "-C"]
    if len(paths) != 1:
        fail("the plugin's shared object in %s: %s" % (directory, paths or "none"))
    output = run(*command, paths[0])
    if platform.windows:
        table = output.split("[Ordinal/Name Pointer] Table", 1)[-1]
        return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", table, re.M)
    return [line.split(None, 2)[2] for line in output.splitlines() if len(line.split(None, 2)) == 3]


# What a plugin that exports the library's functions must export (the jumps to the kernels
# among them), demangled.
EXPORTED_OURS = ["tesk::operator*(tesk::CMatrix4f const&, tesk::CMatrix4f const&)",
                 "tesk::CalcInverse(tesk::CMatrix4f const&)", "tesk::CalcDeterminant(tesk::CMatrix4f const&)"]


def check_plugin(platform, directory, what, exports_ours=False):
    """The plugin (tests/consumer/installed/plugin.cpp) works beside the host's own copy of the
    library and exports its entry point and, unless the library was built to export them, none
    of our symbols; the kernel table never."""
    works = check_program(platform, directory, "consumer_plugin_host", "plugin works\n")
    names = plugin_exports(platform, directory)
    ours = [name for name in names if "tesk" in name]
    if "PluginCompute" not in names:
        problem("%s %s: the plugin does not export PluginCompute; it exports: %s" % (platform.name, what, names))
    elif not exports_ours and ours:
        problem("%s %s: the plugin exports %d of the library's symbols, expected none: %s" %
                (platform.name, what, len(ours), ", ".join(ours)))
    elif exports_ours and (any(name not in names for name in EXPORTED_OURS) or "tesk_core_kernels" in names):
        problem("%s %s: the plugin of a library with default visibility exports %s, expected %s and not "
                "tesk_core_kernels" % (platform.name, what, ", ".join(ours), ", ".join(EXPORTED_OURS)))
    elif works:
        print("%s %s: the plugin works beside the host's copy of the library and exports %s" %
              (platform.name, what, "%d of our symbols (%s, ...)" % (len(ours), EXPORTED_OURS[0]) if exports_ours
               else "PluginCompute alone"))


def check_exporting_plugin(cmake, source, work, native):
    """A plugin that exports the library's functions: the library built with
    TESK_HIDDEN_SYMBOLS off. It must link (the jumps reach the kernel table without the GOT
    only while the table is hidden) and export ours."""
    prefix = os.path.join(work, "prefix-exported")
    install_library(cmake, source, work, "", prefix, "Release", "exported-library", ["-DTESK_HIDDEN_SYMBOLS=OFF"])
    directory = Project(cmake, prefix, work, native).build("exported", build_type="Release", plugin=True)
    check_plugin(native, directory, "library with TESK_HIDDEN_SYMBOLS=OFF", exports_ours=True)


class Unit:
    """A unit with a game's options; own: what its own a * b + c gives ("fused", "not fused")."""

    def __init__(self, name, options, own=None, refused_option=None):
        self.name, self.options, self.own, self.refused_option = name, options, own, refused_option


def check_units(platform, directory, units, route):
    for unit in units:
        status, output = platform.run_program(os.path.join(directory, "consumer_digest_" + unit.name))
        differences = digest_differences(output) if status == 0 else "exit status %d" % status
        if differences:
            problem("%s %s %s: the digests of the header math differ (%s)" %
                    (platform.name, route, " ".join(unit.options), differences))
            continue
        status, output = platform.run_program(os.path.join(directory, "consumer_own_" + unit.name))
        if output != "own a * b + c: %s\n" % unit.own:
            problem("%s %s %s: the unit's own a * b + c: %r, expected %s" %
                    (platform.name, route, " ".join(unit.options), output, unit.own))
            continue
        print("%s %s %s: the header math digests as ours; own a * b + c %s" %
              (platform.name, route, " ".join(unit.options), unit.own))


def check_refused(cmake, directory, platform, units):
    for unit in units:
        status, output = quiet([cmake, "--build", directory, "--target", "consumer_refused_" + unit.name])
        check_refusal(platform, "CMake", unit, status, output)


def error_lines(output):
    return [line for line in output.splitlines() if re.search(r"(^|\s|:)(fatal )?error:", line)]


def check_refusal(platform, route, unit, status, output):
    errors = error_lines(output)
    if status == 0 or not errors or "tesk_core" not in errors[0] or unit.refused_option not in errors[0]:
        problem("%s %s %s: expected the headers' #error naming %s, got status %d and %s" %
                (platform.name, route, " ".join(unit.options), unit.refused_option, status,
                 errors[0] if errors else output[-500:]))
    else:
        print("%s %s %s: refused: %s" % (platform.name, route, " ".join(unit.options), errors[0].strip()))


# ---- pkg-config -----------------------------------------------------------------------------


def pkg_config_program(platform, prefix, module, work, name, source, options):
    """Compiles source with options and pkg-config's flags, links without the options."""
    cflags = pkg_config(prefix, module, "--cflags")
    libs = pkg_config(prefix, module, "--libs")
    obj = os.path.join(work, name + ".o")
    program = os.path.join(work, name)
    status, output = quiet(platform.cxx.split() + ["-std=c++17", *options, *cflags, "-c", source, "-o", obj])
    if status == 0:
        link = ["-static"] if platform.windows else []
        status, output = quiet(platform.cxx.split() + [obj, "-o", program + platform.exe, *libs, *link])
    return status, output, program, cflags + libs


def check_pkg_config(platform, prefix, work, units, refused, modules=("tesk_core", "tesk_cored")):
    work = os.path.join(work, "pkg-config-" + re.sub(r"\W+", "_", platform.name))
    os.makedirs(work, exist_ok=True)
    for module in modules:
        status, output, program, flags = pkg_config_program(platform, prefix, module, work, "pkg-config-" + module,
                                                           os.path.join(HERE, "installed", "main.cpp"), ["-O2"])
        if status != 0:
            problem("%s: the consumer does not build with pkg-config %s's flags: %s" % (platform.name, module, output))
        elif check_program(platform, work, "pkg-config-" + module, "tesk_core works\n"):
            print("%s pkg-config: the consumer builds and works with %s" % (platform.name, " ".join(flags)))

    def build(unit):
        return unit, pkg_config_program(platform, prefix, "tesk_core", work, "pkg-config-digest-" + unit.name,
                                        DIGEST_SOURCE, unit.options)

    for unit, (status, output, program, _) in parallel(build, list(units) + list(refused)):
        if unit.refused_option:
            check_refusal(platform, "pkg-config", unit, status, output)
            continue
        if status != 0:
            problem("%s pkg-config %s: the digest unit does not build: %s" %
                    (platform.name, " ".join(unit.options), output[-2000:]))
            continue
        status, output = platform.run_program(program)
        differences = digest_differences(output) if status == 0 else "exit status %d" % status
        if differences:
            problem("%s pkg-config %s: the digests of the header math differ (%s)" %
                    (platform.name, " ".join(unit.options), differences))
        else:
            print("%s pkg-config %s: the header math digests as ours" % (platform.name, " ".join(unit.options)))


# ---- the headers in any unit ----------------------------------------------------------------


def public_headers(prefix):
    return sorted(os.path.basename(path) for path in glob.glob(os.path.join(prefix, "include/tesk_core/*.h")))


def check_warnings(prefix, work, compilers):
    """Every public header in one unit, at a studio's strict warnings, for each compiler, standard
    and kernel set; compilers: (name, command, kernel sets as lists of extra options)."""
    unit = os.path.join(work, "every_header.cpp")
    with open(unit, "w") as out:
        for header in public_headers(prefix):
            out.write("#include <tesk_core/%s>\n" % header)
        out.write("\nint main()\n{\n    return 0;\n}\n")
    include = os.path.join(prefix, "include")
    jobs = []
    for name, cxx, kernels in compilers:
        warnings = STRICT_WARNINGS + (CLANG_EVERYTHING if "clang" in cxx else [])
        for standard in STANDARDS:
            for kernel, options in kernels:
                jobs.append(("%s -std=%s %s" % (name, standard, kernel),
                             cxx.split() + ["-std=" + standard, "-O2", *warnings, *options, "-I", include, "-c", unit, "-o", os.devnull]))
    results = parallel(lambda job: (job[0], quiet(job[1])), jobs)
    for what, (status, output) in results:
        if status != 0 or output.strip():
            problem("every public header with %s and strict warnings: status %d\n%s" % (what, status, output[-3000:]))
    clean = [what for what, (status, output) in results if status == 0 and not output.strip()]
    print("warnings: every public header (%s) clean with %s at %s%s" %
          (", ".join(public_headers(prefix)), " ".join(STRICT_WARNINGS), "; ".join(clean),
           "; clang also with " + " ".join(CLANG_EVERYTHING) if any("clang" in c for _, c, _ in compilers) else ""))


def check_old_standard(prefix, compilers):
    """A C++14 unit including any public header stops at the headers' #error. Version.h holds
    macros alone, for any language."""
    include = os.path.join(prefix, "include")
    jobs = [(name, cxx, header) for name, cxx in compilers for header in public_headers(prefix)
            if header != "Version.h"]

    def compile_unit(job):
        name, cxx, header = job
        result = subprocess.run(cxx.split() + ["-std=c++14", "-fsyntax-only", "-I", include, "-x", "c++", "-"],
                                input=("#include <tesk_core/%s>\n" % header).encode(), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=600)
        return job, result.returncode, result.stdout.decode(errors="replace")

    for (name, cxx, header), status, output in parallel(compile_unit, jobs):
        errors = error_lines(output)
        if status == 0 or not errors or "tesk_core needs C++17" not in errors[0]:
            problem("%s -std=c++14 with %s: status %d, first error %r, expected the headers' "
                    "\"tesk_core needs C++17\"" % (name, header, status, errors[0] if errors else output[-300:]))
    print("C++14: each public header but Version.h stops %s with \"tesk_core needs C++17 ...\"" %
          " and ".join(name for name, _ in compilers))


def check_msvc_preprocessor(prefix, work):
    """The headers as cl sees them: only cl's predefined macros (no __GNUC__, no __clang__), stub
    standard headers. On ARM64 cl gets the scalar kernels (the NEON ones use g++'s and clang's
    vector extensions), on x64 the SSE2 ones written with intrinsics; a C++14 cl unit stops."""
    clang = shutil.which("clang++")
    if not clang:
        problem("clang++ not found (Debian package clang): the headers under cl's macros are not checked")
        return
    stubs = os.path.join(work, "cl-stubs")
    shutil.rmtree(stubs, ignore_errors=True)
    shutil.copytree(STUBS, stubs)
    # Headers that the preprocessor only has to find (arm_neon.h too, so that a choice of the NEON
    # kernels shows as such).
    for name in ("stddef.h", "emmintrin.h", "arm_neon.h", "string", "iosfwd", "xmmintrin.h", "intrin.h", "atomic"):
        open(os.path.join(stubs, name), "w").close()
    unit = os.path.join(work, "cl_unit.cpp")
    with open(unit, "w") as out:
        for header in public_headers(prefix):
            out.write("#include <tesk_core/%s>\n" % header)
    cl = ["-E", "-undef", "-nostdinc", "-std=c++98", "-D_MSC_VER=1938", "-D_MSC_FULL_VER=193833130", "-D_WIN32=1",
          "-D_WIN64=1", "-D_CPPUNWIND=1", "-isystem", stubs, "-I", os.path.join(prefix, "include")]
    gnu_extensions = re.compile(r"__builtin\w*|__attribute__|__extension__|#pragma (GCC|clang)")
    for target, macros, kernels in (("ARM64", ["-D_M_ARM64=1"], "scalar"), ("x64", ["-D_M_X64=100", "-D_M_AMD64=100"], "sse2")):
        result = subprocess.run([clang, *cl, *macros, "-D_MSVC_LANG=201703L", unit], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=600)
        output = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            problem("cl %s: the headers do not preprocess with cl's macros:\n%s" %
                    (target, "\n".join(error_lines(result.stderr.decode(errors="replace")))))
            continue
        chosen = re.findall(r"namespace kernels = (\w+);", output)
        extensions = sorted(set(match.group(0) for match in gnu_extensions.finditer(output)))
        if chosen != [kernels] or extensions:
            problem("cl %s: kernels %s, expected %s; g++ extensions in the preprocessed headers: %s" %
                    (target, chosen, kernels, ", ".join(extensions) or "none"))
            continue
        status, output = quiet([clang, *cl, *macros, "-D_MSVC_LANG=201402L", unit])
        if status == 0 or "tesk_core needs C++17" not in output:
            problem("cl %s /std:c++14: expected the headers' #error, got status %d" % (target, status))
            continue
        print("cl %s (cl's macros only): the %s kernels, none of g++'s extensions; /std:c++14 stops" % (target, kernels))


# ---- versions, archives ---------------------------------------------------------------------


def check_cross_prefix_path(cmake, prefix, work, toolchain):
    """MinGW builds find the package through CMAKE_PREFIX_PATH: with a toolchain file of the
    game's own (the target's root alone, plus the line the README asks for), and with the
    project's toolchain when the prefix comes from the environment's CMAKE_PREFIX_PATH."""
    ways = (("a game's own MinGW toolchain with -DCMAKE_PREFIX_PATH", os.path.join(HERE, "game-mingw-w64.cmake"),
             ["-DCMAKE_PREFIX_PATH=" + prefix], None),
            ("the project's MinGW toolchain with the environment's CMAKE_PREFIX_PATH", toolchain, [],
             dict(os.environ, CMAKE_PREFIX_PATH=prefix)))
    for index, (what, toolchain_file, options, env) in enumerate(ways):
        directory = os.path.join(work, "cross-prefix-%d" % index)
        status, output = quiet([cmake, "-S", os.path.join(HERE, "version"), "-B", directory, "-G", "Ninja",
                                "-DREQUEST=0.2", "-DCMAKE_TOOLCHAIN_FILE=" + toolchain_file, *options], env=env)
        found = re.search(r"tesk_core 0.2: found=(\w*)", output)
        if status != 0 or not found or found.group(1) not in ("1", "TRUE", "ON"):
            problem("%s (%s) does not find the package: status %d, %s" %
                    (what, prefix, status, found.group(0) if found else output[-1000:]))
        else:
            print("%s finds the package" % what)


def check_versions(cmake, prefix, work):
    cases = [("0.2", True), ("0.2.0", True), ("0.2.1", False), ("0.1", False), ("0", False), ("0.3", False),
             ("1.0", False)]
    for request, wanted in cases:
        directory = os.path.join(work, "version-" + request.replace(".", "_"))
        output = run(cmake, "-S", os.path.join(HERE, "version"), "-B", directory, "-G", "Ninja",
                     "-DREQUEST=" + request, "-DCMAKE_PREFIX_PATH=" + prefix)
        found = re.search(r"found=(\w+)", output).group(1) in ("1", "TRUE", "ON")
        if found != wanted:
            problem("find_package(tesk_core %s): found=%s, expected %s" % (request, found, wanted))
    print("versions: %s" % ", ".join("%s %s" % (r, "found" if w else "refused") for r, w in cases))


def archive_members(path, windows):
    if windows:
        with zipfile.ZipFile(path) as archive:
            return archive.namelist()
    with tarfile.open(path) as archive:
        return archive.getnames()


def check_cpack(build_dir, work, windows):
    directory = os.path.join(work, "packages")
    run("cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", directory)
    with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
        version = re.search(r"CMAKE_PROJECT_VERSION:STATIC=(\S+)", f.read()).group(1)
    top = "tesk_core-%s-%s" % (version, "win64" if windows else "Linux")
    extension = ".zip" if windows else ".tar.gz"
    exe = ".exe" if windows else ""
    archives = (
        (top, ["include/tesk_core/Vector.h", "lib/libtesk_core.a", "lib/cmake/tesk_core/tesk_coreConfig.cmake",
               "lib/pkgconfig/tesk_core.pc", "share/doc/tesk_core/LICENSE"],
         ("bin/", "include/tesk_core/impl/Avx.h", "include/tesk_core/impl/KernelSets.h")),
        (top + "-programs", ["bin/tesk_core_test" + exe, "bin/velmarith_win_console" + exe], ("lib/", "include/")),
    )
    for name, wanted, unwanted in archives:
        path = os.path.join(directory, name + extension)
        if not os.path.exists(path):
            problem("no package %s in %s: %s" % (name + extension, directory, os.listdir(directory)))
            continue
        # Both archives unpack into the one directory tesk_core-<version>-<system>/.
        members = [member[len(top) + 1:] for member in archive_members(path, windows) if member.startswith(top + "/")]
        missing = [member for member in wanted if member not in members]
        stray = [member for member in members if member.startswith(unwanted)]
        if missing or stray:
            problem("%s lacks %s and holds %s" % (name + extension, ", ".join(missing) or "nothing",
                                                  ", ".join(stray) or "nothing it should not"))
        else:
            print("cpack: %s%s, %d entries, %.1f MB" % (name, extension, len(members), os.path.getsize(path) / 1e6))


# ---- the whole check ------------------------------------------------------------------------


def fast_math_units(cpu):
    """The -ffast-math units of an x86-64 target that this CPU can run."""
    fma = {"avx2", "fma", "bmi2"} <= cpu
    units = [Unit("x86_64", ["-O2", "-ffast-math", "-march=x86-64"], "not fused")]
    if fma:
        units.append(Unit("x86_64_v3", ["-O2", "-ffast-math", "-march=x86-64-v3"], "fused"))
    else:
        print("this CPU lacks AVX2 or FMA: the x86-64-v3 units are left out")
    units.append(Unit("native", ["-O2", "-ffast-math", "-march=native"], "fused" if "fma" in cpu else "not fused"))
    # Without -ffinite-math-only, -ffast-math shows in no macro of clang's, while its contraction
    # still ignores the headers' pragmas.
    units.append(Unit("native_nans", ["-O2", "-ffast-math", "-fno-finite-math-only", "-march=native"],
                      "fused" if "fma" in cpu else "not fused"))
    return units


def assembler_units(cpu):
    """Units built with -masm=intel: the headers' inline assembly (clang's square root) must
    assemble and compute the same in either dialect, with SSE and with AVX encodings."""
    units = [Unit("intel_syntax", ["-O2", "-masm=intel", "-march=x86-64"], "not fused")]
    if "avx" in cpu:
        units.append(Unit("intel_syntax_avx", ["-O2", "-masm=intel", "-march=x86-64", "-mavx"], "not fused"))
    return units


# Each fast-math option that g++ shows by a macro, alone, at the x86-64 baseline (where only
# those macros open the headers' strict region; -fassociative-math takes effect only with
# -fno-signed-zeros and -fno-trapping-math). -ffinite-math-only and -fassociative-math change the
# header math's bits where the region stays shut; -freciprocal-math and -fno-signed-zeros alone
# change none of the digests, so check_gnu_region sees to the region for each of them.
# -fno-trapping-math and -fno-math-errno (__NO_TRAPPING_MATH__, __NO_MATH_ERRNO__) change no
# result and do not open it.
GNU_SINGLE_OPTIONS = [
    ("finite_math", ["-ffinite-math-only"], "__FINITE_MATH_ONLY__"),
    ("associative_math", ["-fassociative-math", "-fno-signed-zeros", "-fno-trapping-math"], "__ASSOCIATIVE_MATH__"),
    ("reciprocal_math", ["-freciprocal-math"], "__RECIPROCAL_MATH__"),
    ("no_signed_zeros", ["-fno-signed-zeros"], "__NO_SIGNED_ZEROS__"),
    ("unsafe_math", ["-funsafe-math-optimizations"], "__ASSOCIATIVE_MATH__"),
]


def single_option_units():
    return [Unit(name, ["-O2", *options, "-march=x86-64"], "not fused") for name, options, _ in GNU_SINGLE_OPTIONS]


def check_gnu_region(prefix, compiler):
    """Each g++ option of GNU_SINGLE_OPTIONS, and -ffast-math, opens the headers' strict region
    (their #pragma GCC optimize) at the x86-64 baseline; no option leaves it shut there."""
    include = os.path.join(prefix, "include")

    def regions(options):
        result = subprocess.run([compiler, "-std=c++17", "-march=x86-64", *options, "-E", "-I", include, "-x", "c++",
                                 "-"], input=b"#include <tesk_core/Vector.h>\n", stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=600)
        return result.returncode, len(re.findall(r"#pragma GCC optimize", result.stdout.decode(errors="replace")))

    cases = [("-ffast-math", ["-ffast-math"], "__FAST_MATH__")] + \
        [(" ".join(options), options, macro) for _, options, macro in GNU_SINGLE_OPTIONS]
    status, plain = regions([])
    if status != 0 or plain != 0:
        problem("%s with no option: status %d, %d strict regions opened, expected none" % (compiler, status, plain))
    opened = []
    for what, options, macro in cases:
        status, count = regions(options)
        if status != 0 or count == 0:
            problem("%s %s (%s): the headers' strict region stays shut (status %d): the option reaches their math" %
                    (compiler, what, macro, status))
        else:
            opened.append(what)
    print("%s at the x86-64 baseline: the headers' strict region opens for each of %s (and stays shut without "
          "them)" % (compiler, "; ".join(opened)))


def main():
    global PORTABLE_TRIG
    cmake, source, build_dir, work, toolchain, separator, *emulator = sys.argv[1:]
    if separator != "--":
        sys.exit(__doc__)
    with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
        PORTABLE_TRIG = re.search(r"^TESK_PORTABLE_TRIG:BOOL=(ON|TRUE|1|YES)$", f.read(), re.M | re.I) is not None
    windows = bool(toolchain)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if not shutil.which("pkg-config"):
        fail("pkg-config not found (Debian package pkg-config)")
    prefix = os.path.join(work, "prefix")
    run(cmake, "--install", build_dir, "--prefix", prefix)
    # A Debug build installed into the same prefix afterwards, as the README has it. It builds the
    # launcher too, whose Debug program must leave the release one in place.
    install_library(cmake, source, work, toolchain, prefix, "Debug", "debug-library", ["-DTESK_BUILD_LAUNCHER=ON"])
    check_installed(prefix, windows)
    check_release_programs(prefix, build_dir, os.path.join(work, "debug-library"), windows)

    cpu = cpu_flags()
    units = fast_math_units(cpu) + assembler_units(cpu)
    compiler = "x86_64-w64-mingw32-g++-posix" if windows else "g++"
    native = Platform("MinGW g++" if windows else "g++", None, toolchain, emulator, windows)
    project = Project(cmake, prefix, work, native)
    check_debug_only(cmake, work, os.path.join(work, "debug-library"), native)
    gnu_units = units + single_option_units()
    release = project.build("release", build_type="Release", units=gnu_units, plugin=True)
    debug = project.build("debug", build_type="Debug", plugin=True)
    check_consumer_build(native, release, "Release")
    check_consumer_build(native, debug, "Debug")
    check_plugin(native, release, "Release")
    check_plugin(native, debug, "Debug")
    check_units(native, release, gnu_units, "CMake")
    check_gnu_region(prefix, shutil.which(compiler) or compiler)
    pkg_platform = Platform(native.name, shutil.which(compiler), toolchain, emulator, windows)
    check_pkg_config(pkg_platform, prefix, work, units, [])

    none = None
    if not windows:
        if shutil.which("clang++"):
            clang = Platform("clang++", "clang++", "", [])
            clang_project = Project(cmake, prefix, work, clang)
            none = clang_project.build("clang", units=units, plugin=True)
            check_consumer_build(clang, none, "no build type")
            check_plugin(clang, none, "no build type")
            check_units(clang, none, units, "CMake")
            check_pkg_config(clang, prefix, work, units, [])
        else:
            problem("clang++ not found (Debian package clang): the clang units are not checked")
    check_configurations(project, release, debug, none)

    warnings = [(native.name, compiler, [("x86-64", []), ("scalar kernels", ["-DTESK_KERNELS_SCALAR"])])]
    old_standard = [(native.name, compiler)]
    if not windows:
        warnings.append(("clang++", "clang++", [("x86-64", []), ("scalar kernels", ["-DTESK_KERNELS_SCALAR"])]))
        old_standard.append(("clang++", "clang++"))
        check_exporting_plugin(cmake, source, work, native)
        check_arm64(cmake, source, work, warnings)
        check_msvc_preprocessor(prefix, work)
    check_warnings(prefix, work, warnings)
    check_old_standard(prefix, old_standard)

    check_versions(cmake, prefix, work)
    if windows:
        check_cross_prefix_path(cmake, prefix, work, toolchain)
    check_cpack(build_dir, work, windows)
    if failures:
        sys.exit("FAIL: %d problem(s):\n  %s" % (len(failures), "\n  ".join(failures)))


def check_arm64(cmake, source, work, warnings):
    """ARM64 Linux through the cross compilers, the programs under qemu-aarch64: the library
    built and installed for it, units through CMake and pkg-config."""
    missing = [tool for tool, package in (("aarch64-linux-gnu-g++", "g++-aarch64-linux-gnu"),
                                          ("qemu-aarch64", "qemu-user")) if not shutil.which(tool)]
    if missing:
        problem("%s not found (scripts/setup.sh installs them): the ARM64 units are not checked" % ", ".join(missing))
        return
    prefix = os.path.join(work, "prefix-arm64")
    install_library(cmake, source, work, os.path.join(source, "cmake", "aarch64-linux-gnu.cmake"), prefix, "Release",
                    "arm64-library")
    gxx = Platform("ARM64 g++", None, os.path.join(source, "cmake", "aarch64-linux-gnu.cmake"), QEMU_ARM64)
    clang = Platform("ARM64 clang++", None, os.path.join(HERE, "clang-aarch64-linux-gnu.cmake"), QEMU_ARM64)
    fast = [Unit("fast_math", ["-O2", "-ffast-math"], "fused")]
    # clang cannot keep fast-math off the inline math there; its default options keep our bits
    # while its own code still contracts within an expression, and so do -ffp-contract=fast,
    # which fuses in clang's back end past every pragma, and -freciprocal-math, neither of which
    # any macro shows.
    plain = [Unit("plain", ["-O2"], "fused"), Unit("contract_fast", ["-O2", "-ffp-contract=fast"], "fused"),
             Unit("reciprocal_math", ["-O2", "-freciprocal-math"], "fused")]
    refused = [Unit("fast_math", ["-O2", "-ffast-math"], refused_option="-ffast-math"),
               Unit("fast_math_nans", ["-O2", "-ffast-math", "-fno-finite-math-only"], refused_option="-ffast-math"),
               Unit("finite_math", ["-O2", "-ffinite-math-only"], refused_option="-ffinite-math-only")]
    for platform, units, refusals in ((gxx, fast, []), (clang, plain, refused)):
        directory = Project(cmake, prefix, work, platform).build(
            "arm64-" + platform.name.split()[1].replace("+", "x"), build_type="Release", units=units, refused=refusals)
        check_consumer_build(platform, directory, "Release")
        check_units(platform, directory, units, "CMake")
        check_refused(cmake, directory, platform, refusals)
    # The ARM64 prefix holds the release library alone.
    check_pkg_config(Platform("ARM64 g++", "aarch64-linux-gnu-g++", "", QEMU_ARM64), prefix, work, fast, [],
                     modules=["tesk_core"])
    check_pkg_config(Platform("ARM64 clang++", "clang++ --target=aarch64-linux-gnu", "", QEMU_ARM64), prefix, work,
                     plain, refused[:1], modules=["tesk_core"])
    neon = [("ARM64", [])]
    warnings.append(("ARM64 g++", "aarch64-linux-gnu-g++", neon))
    warnings.append(("ARM64 clang++", "clang++ --target=aarch64-linux-gnu", neon))


if __name__ == "__main__":
    main()
