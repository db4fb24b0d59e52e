#!/usr/bin/env python3
"""The library's sources as cl preprocesses them: with exceptions on (/EHsc, which shows only as
_CPPUNWIND) the throwing branches are compiled, without them the aborting ones.

Usage: check_cl_exceptions.py CLANG SOURCE_DIR GENERATED_INCLUDE_DIR WORK_DIR

cl does not define __cpp_exceptions (clang-cl does, so clang-cl itself cannot show this): each
library source is preprocessed by clang with the standard macros taken away (-undef,
-fno-exceptions) and cl's own given (_MSC_VER, _WIN64, _M_X64, _MSVC_LANG, and _CPPUNWIND for
/EHsc), against empty standard headers. Each source that throws somewhere must then hold its
throw and try only with _CPPUNWIND, and its std::abort only without.
"""
import glob
import os
import re
import shutil
import subprocess
import sys

CL = ["-E", "-undef", "-nostdinc", "-fno-exceptions", "-std=c++17", "-D_MSC_VER=1938", "-D_MSC_FULL_VER=193833130",
      "-D_WIN32=1", "-D_WIN64=1", "-D_M_X64=100", "-D_M_AMD64=100", "-D_MSVC_LANG=201703L"]
MISSING = re.compile(r"fatal error: '([^']+)' file not found")


def preprocess(clang, stubs, includes, source, options):
    """The preprocessed text, with an empty stub made for each standard header asked for."""
    for _ in range(100):
        command = [clang, *CL, *options, "-isystem", stubs, *("-I" + d for d in includes), source]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        errors = result.stderr.decode(errors="replace")
        missing = MISSING.search(errors)
        if result.returncode == 0:
            return result.stdout.decode(errors="replace")
        if not missing:
            sys.exit("FAIL: %s does not preprocess with cl's macros:\n%s" % (source, errors[-3000:]))
        path = os.path.join(stubs, missing.group(1))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
    sys.exit("FAIL: %s: too many standard headers" % source)


def tokens(text, word):
    return len(re.findall(r"(?<![\w:])%s\b" % re.escape(word), text))


def main():
    clang, source_dir, generated, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    stubs = os.path.join(work, "stubs")
    os.makedirs(stubs)
    includes = [os.path.join(source_dir, "tesk_core", "include"), generated]
    failures = []
    seen = []
    for source in sorted(glob.glob(os.path.join(source_dir, "tesk_core", "src", "*.cpp"))):
        name = os.path.basename(source)
        with open(source) as f:
            if tokens(f.read(), "throw") == 0:
                continue
        with_eh = preprocess(clang, stubs, includes, source, ["-D_CPPUNWIND=1"])
        without = preprocess(clang, stubs, includes, source, [])
        counts = {what: (tokens(with_eh, word), tokens(without, word))
                  for what, word in (("throw", "throw"), ("try", "try"), ("std::abort", "std::abort"))}
        if counts["throw"][0] == 0 or counts["try"][0] == 0 or counts["std::abort"][0] != 0:
            failures.append("%s with cl's /EHsc (_CPPUNWIND): %d throw, %d try, %d std::abort: the branches "
                            "for a build without exceptions are compiled" %
                            (name, counts["throw"][0], counts["try"][0], counts["std::abort"][0]))
        if counts["throw"][1] != 0 or counts["try"][1] != 0 or counts["std::abort"][1] == 0:
            failures.append("%s with cl without /EH: %d throw, %d try, %d std::abort" %
                            (name, counts["throw"][1], counts["try"][1], counts["std::abort"][1]))
        seen.append("%s (with /EHsc %d throw and %d try; without, %d std::abort)" %
                    (name, counts["throw"][0], counts["try"][0], counts["std::abort"][1]))
    if not seen:
        failures.append("no library source throws anything")
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("cl's macros: %s" % "; ".join(seen))


if __name__ == "__main__":
    main()
