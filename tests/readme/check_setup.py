#!/usr/bin/env python3
"""scripts/setup.sh for the main job where Debian's tools are missing, or some of the job's.

Usage: check_setup.py SOURCE_DIR WORK_DIR

Each case runs `scripts/setup.sh main` with a PATH of its own: links to the shell's utilities and
to the tools the case has, and, where the case has apt, stubs of apt-get and sudo that record
their arguments. No dpkg-query anywhere: the job's own tools must be found as they are. With
Catch2 hidden (by a mount in a private mount namespace, where the system allows one) it must be
installed too.
"""
import os
import shutil
import subprocess
import sys

UTILITIES = ["bash", "env", "sed", "sort", "head", "id", "grep", "cat", "mount", "mkdir"]
REAL = {name: shutil.which(name) for name in ["cmake", "ninja", "g++"] + UTILITIES}
CATCH2_DIR = "/usr/lib/cmake/Catch2"

# name, tools on PATH ("old cmake": one that says 3.22.1), apt present, status, packages apt
# must install, texts the error output must hold and must not hold.
CASES = [
    ("everything there, no apt", ["cmake", "ninja", "g++"], False, 0, None, [], ["apt"]),
    ("Ninja missing, no apt", ["cmake", "g++"], False, 1, None, ["no apt-get here", "- Ninja (ninja)"],
     ["CMake", "g++)", "Catch2"]),
    ("nothing there, no apt", [], False, 1, None,
     ["- CMake 3.25 or later (cmake)", "- Ninja (ninja)", "- the GNU C++ compiler (g++)"], ["Catch2"]),
    ("Ninja missing, apt", ["cmake", "g++"], True, 0, ["ninja-build"], [], []),
    ("an old CMake, apt", ["old cmake", "ninja", "g++"], True, 0, ["cmake"], [], []),
    ("everything there, apt", ["cmake", "ninja", "g++"], True, 0, [], [], []),
    ("Catch2 missing, apt", ["cmake", "ninja", "g++"], True, 0, ["catch2"], [], []),
]


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def unshare():
    """The command that gives a private mount namespace here, or None: root needs no user
    namespace (none may be made inside a chroot), others map themselves to root in one."""
    if not shutil.which("unshare") or not os.path.isdir(CATCH2_DIR):
        return None
    command = [shutil.which("unshare"), "-m" if os.geteuid() == 0 else "-rm"]
    works = subprocess.run(command + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return command if works else None


def run_case(source, work, case):
    name, tools, apt, status, installs, wanted, unwanted = case
    directory = os.path.join(work, name.replace(" ", "_").replace(",", ""))
    shutil.rmtree(directory, ignore_errors=True)
    bin_dir = os.path.join(directory, "bin")
    os.makedirs(bin_dir)
    for tool in UTILITIES + [tool for tool in tools if tool in REAL]:
        os.symlink(REAL[tool], os.path.join(bin_dir, tool))
    if "old cmake" in tools:
        write(os.path.join(bin_dir, "cmake"), "#!/bin/sh\necho 'cmake version 3.22.1'\n")
    log = os.path.join(directory, "apt.log")
    if apt:
        write(os.path.join(bin_dir, "apt-get"), "#!/bin/sh\necho \"$*\" >> '%s'\n" % log)
        write(os.path.join(bin_dir, "sudo"), "#!/bin/sh\nexec \"$@\"\n")
    command = [os.path.join(source, "scripts", "setup.sh"), "main"]
    if "Catch2" in name:
        empty = os.path.join(directory, "empty")
        os.makedirs(empty)
        command = unshare() + ["bash", "-c", 'mount --bind "$1" "$2" && shift 2 && exec "$@"', "hide", empty,
                               CATCH2_DIR] + command
    env = {"PATH": bin_dir, "HOME": directory, "LC_ALL": "C"}
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            timeout=60)
    errors = result.stderr.decode(errors="replace")
    problems = []
    if result.returncode != status:
        problems.append("exit status %d, expected %d" % (result.returncode, status))
    problems += ["the error output lacks %r" % text for text in wanted if text not in errors]
    problems += ["the error output names %r" % text for text in unwanted if text in errors]
    calls = open(log).read().splitlines() if os.path.exists(log) else []
    installed = [call.split()[4:] for call in calls if call.startswith("install ")]
    if installs is not None and installed != ([installs] if installs else []):
        problems.append("apt-get calls %s, expected an install of %s" % (calls, installs or "nothing"))
    if problems:
        return "FAIL: %s: %s\n  stdout: %s\n  stderr: %s" % (name, "; ".join(problems),
                                                          result.stdout.decode(errors="replace").strip(), errors.strip())
    print("ok: %s: status %d%s" % (name, status, ", apt installs " + " ".join(installs) if installs else ""))
    return None


def main():
    source, work = sys.argv[1:]
    missing = [name for name, path in REAL.items() if not path]
    if missing:
        sys.exit("FAIL: not found on PATH: %s" % ", ".join(missing))
    cases = CASES
    if not unshare():
        print("note: no private mount namespace here (unshare): the case with Catch2 missing is not run")
        cases = [case for case in CASES if "Catch2" not in case[0]]
    failures = [message for message in (run_case(source, work, case) for case in cases) if message]
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
