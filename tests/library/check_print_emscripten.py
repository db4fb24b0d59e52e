#!/usr/bin/env python3
"""The math's text where the standard library has no std::to_chars for float: emscripten's libc++.

Usage: check_print_emscripten.py EMXX NODE SOURCE_DIR GENERATED_INCLUDE_DIR WORK_DIR -- NATIVE_PROGRAM

Builds tests/library/print_texts.cpp and the library's Print.cpp, FloatText.cpp and Trig.cpp
with em++, runs it under node and requires its texts to be the native program's, line for line:
the native build writes with std::to_chars, the WebAssembly one with the library's own digits.
"""
import os
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    emxx, node, source, generated, work = sys.argv[1:6]
    native = sys.argv[sys.argv.index("--") + 1:]
    os.makedirs(work, exist_ok=True)
    program = os.path.join(work, "print_texts.js")
    include = os.path.join(source, "tesk_core", "include")
    sources = [os.path.join(source, "tests", "library", "print_texts.cpp")] + [
        os.path.join(source, "tesk_core", "src", name) for name in ("Print.cpp", "FloatText.cpp", "Trig.cpp")]
    # Debian's node and emscripten: acorn lives in /usr/share/nodejs; a node-only build reads its
    # .wasm from the file system (no fetch of a path).
    env = dict(os.environ)
    env["NODE_PATH"] = os.pathsep.join(filter(None, [env.get("NODE_PATH"), "/usr/share/nodejs"]))
    build = subprocess.run([emxx, "-std=c++17", "-O2", "-Wall", "-Wextra", "-Werror", "-sENVIRONMENT=node",
                            "-I" + include, "-I" + generated, "-I" + os.path.join(source, "tesk_core", "src"),
                            *sources, "-o", program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                           timeout=600)
    if build.returncode != 0:
        fail("em++ did not build the program:\n" + build.stdout.decode(errors="replace")[-3000:])
    wasm = subprocess.run([node, "--no-experimental-fetch", program], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env, timeout=600)
    if wasm.returncode != 0:
        fail("node %s exited with %d: %s" % (program, wasm.returncode, wasm.stderr.decode(errors="replace")[-2000:]))
    ours = subprocess.run(native, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=600)
    if ours.returncode != 0:
        fail("%s exited with %d" % (native[0], ours.returncode))
    wasm_lines = wasm.stdout.decode().splitlines()
    native_lines = ours.stdout.decode().splitlines()
    if wasm_lines[:1] != ["own digits"] or native_lines[:1] != ["std::to_chars"]:
        fail("expected the WebAssembly build on its own digits and the native one on std::to_chars, got %r and %r"
             % (wasm_lines[:1], native_lines[:1]))
    if len(wasm_lines) != len(native_lines):
        fail("%d lines under node, %d natively" % (len(wasm_lines), len(native_lines)))
    different = [(w, n) for w, n in zip(wasm_lines[1:], native_lines[1:]) if w != n]
    for w, n in different[:10]:
        print("!! node %s   native %s" % (w, n))
    if different:
        fail("%d of %d lines differ" % (len(different), len(native_lines) - 1))
    print("the WebAssembly build (own digits) and the native one (std::to_chars) print the same %d lines"
          % (len(native_lines) - 1))


if __name__ == "__main__":
    main()
