#!/usr/bin/env python3
"""Every public name of ours that is meant to be global is: a game may write ::Cross or &Cross.

Usage: check_global_names.py CLANG CXX INCLUDE_DIR...

The names come from the headers themselves: clang's AST of each public header (built with
TESK_NO_GLOBAL_NAMES, so that only namespace tesk holds them) lists what the header declares in
namespace tesk. A header with a global-names block (#if !defined( TESK_NO_GLOBAL_NAMES )) makes
its types, type aliases and functions global; constants stay in the namespace (tesk::TwoPi), as
does everything of a header without such a block (Batch.h, Trig.h) and the names of
NAMESPACE_ONLY. For each header a unit that includes it alone then names every such type as
::Name and takes the address of every such function, overload by overload, as &::Name: a
using-declaration left out, or placed before the overload it should bring, fails that unit.
Names added to a header later are covered as they come; one that is to stay in the namespace
goes into NAMESPACE_ONLY.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

# Functions in headers with a global-names block that stay in namespace tesk, and why.
NAMESPACE_ONLY = {
    "GetKernelName": "a query for a game's log, documented as tesk::GetKernelName()",
}

RECORDS = ("CXXRecordDecl", "ClassTemplateDecl", "EnumDecl", "TypeAliasDecl", "TypedefDecl")
FUNCTIONS = ("FunctionDecl",)
TEMPLATES = ("FunctionTemplateDecl",)
MEMBERS = ("CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl")


def json_objects(text):
    decoder = json.JSONDecoder()
    position = 0
    while True:
        while position < len(text) and text[position].isspace():
            position += 1
        if position >= len(text):
            return
        value, position = decoder.raw_decode(text, position)
        yield value


def declarations(clang, includes, header):
    """(kind, name, type) of what namespace tesk holds, for each file that declares it."""
    command = [clang, "-std=c++17", "-fsyntax-only", "-DTESK_NO_GLOBAL_NAMES", *("-I" + d for d in includes),
               "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=tesk", "-x", "c++", "-"]
    result = subprocess.run(command, input=("#include <tesk_core/%s>\n" % header).encode(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        sys.exit("FAIL: clang's AST of %s: %s" % (header, result.stderr.decode(errors="replace")[-2000:]))
    found = {}
    current = None

    # clang writes a location's file only where it changes: follow them in the order written
    # (a location within a macro's expansion has its spelling first, then its expansion).
    def follow(node):
        nonlocal current
        if isinstance(node, dict):
            if isinstance(node.get("file"), str):
                current = node["file"]
            for key, value in node.items():
                if key != "includedFrom":
                    follow(value)
        elif isinstance(node, list):
            for value in node:
                follow(value)

    for node in json_objects(result.stdout.decode()):
        follow(node.get("loc", {}))
        where = current
        follow({key: value for key, value in node.items() if key != "loc"})
        if node.get("kind") != "NamespaceDecl" or node.get("name") != "tesk":
            continue
        for inner in node.get("inner", []):
            if inner.get("isImplicit") or "name" not in inner or inner["kind"].startswith("Namespace"):
                continue
            # A member defined outside its class (CQuaternion::FromRotationMatrix) is the class's.
            if inner["kind"] in MEMBERS:
                continue
            kind = inner["kind"]
            entry = (kind, inner["name"], inner.get("type", {}).get("qualType", ""))
            found.setdefault(os.path.realpath(where), set()).add(entry)
    return found


def main():
    clang, cxx, *includes = sys.argv[1:]
    public = sorted(path for d in includes for path in glob.glob(os.path.join(d, "tesk_core", "*.h")))
    failures = []
    checked = []
    namespace_only = []
    with tempfile.TemporaryDirectory(prefix="global-names-") as work:
        for path in public:
            header = os.path.basename(path)
            with open(path) as f:
                has_block = "!defined( TESK_NO_GLOBAL_NAMES )" in f.read()
            own = declarations(clang, includes, header).get(os.path.realpath(path), set())
            if not has_block:
                namespace_only += ["%s (%s)" % (name, header) for _, name, _ in sorted(own)]
                continue
            lines = ["#include <tesk_core/%s>" % header, "namespace probe", "{"]
            names = {}
            for number, (kind, name, qual_type) in enumerate(sorted(own)):
                if name in NAMESPACE_ONLY or kind == "VarDecl":
                    namespace_only.append("%s (%s)" % (name, header))
                    continue
                if kind in RECORDS:
                    lines.append("using T%d = ::%s;" % (number, name))
                elif kind in FUNCTIONS:
                    lines.append("using F%d = %s;" % (number, qual_type))
                    lines.append("constexpr F%d* P%d = &::%s;" % (number, number, name))
                elif kind in TEMPLATES:
                    lines.append("using ::%s;" % name)
                else:
                    failures.append("%s: %s %s is of a kind this check does not know" % (header, kind, name))
                    continue
                names[len(lines)] = "%s %s" % (name, qual_type) if qual_type else name
                checked.append(name)
            lines.append("} // namespace probe")
            unit = os.path.join(work, header.replace(".h", "_names.cpp"))
            with open(unit, "w") as f:
                f.write("\n".join(lines) + "\n")
            result = subprocess.run([cxx, "-std=c++17", "-fsyntax-only", *("-I" + d for d in includes), unit],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
            output = result.stdout.decode(errors="replace")
            if result.returncode != 0:
                lines_failed = sorted({int(n) for n in re.findall(re.escape(unit) + r":(\d+):\d+: error", output)})
                missing = [names.get(n, "line %d" % n) for n in lines_failed]
                failures.append("%s: not global for a game (::Name, &::Name): %s" %
                                (header, "; ".join(missing) or output[-2000:]))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("global for a game: %d names of %d headers (%s); in namespace tesk only: %s" %
          (len(checked), len(public), ", ".join(sorted(set(checked))), ", ".join(namespace_only)))


if __name__ == "__main__":
    main()
