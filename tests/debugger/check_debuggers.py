#!/usr/bin/env python3
"""The debuggers' views of the math types (tesk_core/debugger/) on a game's Debug program.

Usage: check_debuggers.py STEP [options]

  setup   installs BUILD_DIR into WORK/prefix and builds against it, as a game does: the Debug
          consumer (tests/debugger/consumer, CMake package) and a program that uses only
          CVector3f (pkg-config, -Wl,--gc-sections)
  gdb     gdb loads the script from the programs' .debug_gdb_scripts section when they lie under
          its auto-load safe-path and declines it otherwise (saying how to allow it); print shows
          every type in the printed form, also in members, arrays, through references and
          pointers; the installed script sourced by hand does the same; over MI a watch shows
          the text, or with "print tesk-core-children" the members (x, y, z, w once; rows)
  lldb    after "command script import" of the installed script, frame variable shows every
          type in the printed form, and the children are the components once and the rows
  natvis  the installed .natvis is well-formed, views the five types, every member it names
          exists in the class (evaluated by gdb on the Debug program), and its display strings
          filled in with those members give the printed form; the package hands it to the
          linker of a cl-style (clang-cl) game and not to g++'s, from the package and from the
          source tree
  forms   the views write each number as tesk_core/Print.h does (FORMS_PROGRAM's sample)
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
PRINTERS_DIR = os.path.join(SOURCE, "tesk_core", "debugger")
INSTALLED = os.path.join("share", "tesk_core", "debugger")

# The consumer's values (consumer/main.cpp) in the printed form: what tesk_core/Print.h writes.
EXPECTED = [
    ("Vector3", "(1, 2.5, -3)"),
    ("Vector3Edges", "(0.1, -0, nan)"),
    ("Vector4", "(1e-45, 3.4028235e+38, -123456792, -inf)"),
    ("Vector4Edges", "(1e-10, 1e+10, 0.3, nan)"),
    ("Rotation", "(0, 0, 0.70710677, 0.70710677)"),
    ("Matrix3", "((1, 4, 7), (2, 5, 8), (3, 6, 0.1))"),
    ("Matrix4", "((0, 4, 8, 12), (1, 5, 9, -0.25), (2, 6, 10, 14), (3, 7, 11, 15))"),
]
# gdb's form of a game's own aggregates of them.
EXPECTED_GDB_AGGREGATES = [
    ("Transform", "{Position = (1, 2.5, -3), Rotation = (0, 0, 0.70710677, 0.70710677)}"),
    ("Axes", "{(1, 0, 0), (0, 1, 0)}"),
    ("Vector4.xyz", "(1e-45, 3.4028235e+38, -123456792)"),
]
TYPES = {"Vector3": "tesk::CVector3f", "Vector4": "tesk::CVector4f", "Rotation": "tesk::CQuaternion",
         "Matrix3": "tesk::CMatrix3f", "Matrix4": "tesk::CMatrix4f"}

failures = []


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def run(command, stdin=None, env=None, check=True):
    print("+", " ".join(command), flush=True)
    result = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=None if stdin is not None else subprocess.DEVNULL, env=env, timeout=300,
                            universal_newlines=True)
    if check and result.returncode != 0:
        sys.stdout.write(result.stdout[-6000:])
        sys.exit("FAIL: `%s` exited with %d" % (" ".join(command), result.returncode))
    return result.stdout


def finish(what):
    if failures:
        sys.exit("%d failure(s) in the %s checks" % (len(failures), what))
    print("%s: all checks passed" % what)


def paths(work):
    return {
        "prefix": os.path.join(work, "prefix"),
        "consumer": os.path.join(work, "consumer"),
        "program": os.path.join(work, "consumer", "debugger_consumer"),
        "vector_only": os.path.join(work, "vector_only", "vector_only"),
        "script": os.path.join(work, "prefix", INSTALLED, "tesk_core_printers.py"),
        "natvis": os.path.join(work, "prefix", INSTALLED, "tesk_core.natvis"),
    }


# ---- setup ----------------------------------------------------------------------------------


def setup(args):
    where = paths(args.work)
    for directory in (where["prefix"], where["consumer"], os.path.dirname(where["vector_only"])):
        shutil.rmtree(directory, ignore_errors=True)
    run([args.cmake, "--install", args.build, "--prefix", where["prefix"], "--component", "library"])
    for path in (where["script"], where["natvis"]):
        if not os.path.isfile(path):
            sys.exit("FAIL: the package does not install %s" % os.path.relpath(path, where["prefix"]))
    # The build's own flags go along (a sanitizer's runtime).
    run([args.cmake, "-S", os.path.join(HERE, "consumer"), "-B", where["consumer"], "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DCMAKE_PREFIX_PATH=" + where["prefix"],
         "-DCMAKE_CXX_FLAGS=" + args.cxx_flags, "-DCMAKE_EXE_LINKER_FLAGS=" + args.linker_flags])
    run([args.cmake, "--build", where["consumer"]])

    # A game that uses CVector3f alone calls nothing of the library's archive: the pkg-config
    # flags alone must bring the script in, through the linker's garbage collection too.
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(where["prefix"], "lib", "pkgconfig"), PKG_CONFIG_LIBDIR="")
    modules = [os.path.basename(path)[:-3] for path in glob.glob(os.path.join(where["prefix"], "lib", "pkgconfig", "*.pc"))]
    flags = run(["pkg-config", "--cflags", "--libs", sorted(modules)[0]], env=env).split()
    os.makedirs(os.path.dirname(where["vector_only"]))
    source = os.path.join(os.path.dirname(where["vector_only"]), "vector_only.cpp")
    with open(source, "w") as f:
        f.write("#include <tesk_core/Vector.h>\n"
                "int main()\n{\n    const CVector3f Velocity( 0.5f, 0.0f, -1.0f );\n"
                "    const volatile float Speed = Dot( Velocity, Velocity );\n    return Speed > 0.0f ? 0 : 1;\n}\n")
    run([args.cxx, "-std=c++17", "-g", "-O0", "-ffunction-sections", "-fdata-sections", "-Wl,--gc-sections",
         *args.cxx_flags.split(), *args.linker_flags.split(), source, "-o", where["vector_only"], *flags])
    print("setup: package installed, the Debug consumer and the CVector3f-only program built")


# ---- gdb ------------------------------------------------------------------------------------


def gdb_command(args, program, commands, safe=True, early=()):
    command = [args.gdb, "-batch", "-nx"]
    if safe:
        command += ["-iex", "add-auto-load-safe-path " + os.path.dirname(program)]
    for line in early:
        command += ["-iex", line]
    for line in commands:
        command += ["-ex", line]
    return run(command + [program], check=False)


def printed_values(output):
    return [line.split(" = ", 1)[1] for line in output.splitlines() if re.match(r"^\$\d+ = ", line)]


def check_gdb_prints(args, where, what, early=(), commands=()):
    """print of each value in the Inspect frame (through the reference and the pointer) and in main."""
    wanted = [("Reference", r"\(const tesk::CVector3f &\) @0x[0-9a-f]+: \(1, 2\.5, -3\)"),
              ("*Pointer", re.escape(dict(EXPECTED)["Matrix4"]))]
    wanted += [(name, re.escape(text)) for name, text in EXPECTED + EXPECTED_GDB_AGGREGATES]
    steps = list(commands) + ["break Inspect", "run", "print Reference", "print *Pointer", "up"]
    steps += ["print " + name for name, _ in EXPECTED + EXPECTED_GDB_AGGREGATES]
    output = gdb_command(args, where["program"], steps, early=early)
    values = printed_values(output)
    if len(values) != len(wanted):
        fail("%s: gdb printed %d values, expected %d:\n%s" % (what, len(values), len(wanted), output[-3000:]))
        return
    bad = ["%s = %s, expected %s" % (name, value, pattern.replace("\\", ""))
           for (name, pattern), value in zip(wanted, values) if not re.fullmatch(pattern, value)]
    if bad:
        fail("%s: %s" % (what, "; ".join(bad)))
    else:
        print("%s: gdb prints the %d values in the printed form" % (what, len(values)))


def check_gdb_auto_load(args, where):
    for program in (where["program"], where["vector_only"]):
        output = gdb_command(args, program, ["info auto-load python-scripts"])
        if not re.search(r"^Yes\s+tesk_core_printers\.py\s*$", output, re.M):
            fail("gdb did not load tesk_core_printers.py from %s under its safe-path:\n%s" % (program, output))
        else:
            print("gdb loads tesk_core_printers.py from %s's .debug_gdb_scripts" % os.path.basename(program))
        # Outside the safe-path gdb declines it, and its warning names the line that allows it.
        output = gdb_command(args, program, ["info auto-load python-scripts"], safe=False)
        if not re.search(r"^No\s+tesk_core_printers\.py\s*$", output, re.M) or \
                ("add-auto-load-safe-path " + program) not in output:
            fail("gdb outside its safe-path: expected the script declined with the add-auto-load-safe-path "
                 "line for %s:\n%s" % (program, output))
        else:
            print("gdb outside its safe-path declines it and names `add-auto-load-safe-path %s`" %
                  os.path.basename(program))


def mi_records(output):
    return [line for line in output.splitlines() if line.startswith("^")]


def mi_children(record):
    return re.findall(r'child=\{name="[^"]*",exp="([^"]*)",numchild="\d+",value="([^"]*)"', record)


def check_gdb_mi(args, where):
    """A front end's watch (gdb/MI varobjs): the text, or with the children on, the members."""
    def session(children):
        lines = ["-enable-pretty-printing"]
        if children:
            lines.append('-interpreter-exec console "set print tesk-core-children on"')
        lines += ["-break-insert Inspect", "-exec-run", "-stack-select-frame 1"]
        for name in TYPES:
            lines += ["-var-create %s * %s" % (name, name), "-var-list-children --all-values %s" % name]
        lines += ['-var-list-children --all-values "Matrix4.row 1"', "-gdb-exit"]
        command = [args.gdb, "--interpreter=mi2", "-nx", "-iex", "add-auto-load-safe-path " + where["consumer"],
                   where["program"]]
        records = [r for r in mi_records(run(command, stdin="\n".join(lines) + "\n", check=False))
                   if r.startswith("^done,name=") or r.startswith("^done,numchild=") or r.startswith("^error")]
        return records

    records = session(False)
    texts = dict(EXPECTED)
    created = [r for r in records if r.startswith("^done,name=")]
    got = [re.search(r'value="([^"]*)"', r).group(1) for r in created]
    wanted = [texts[name] for name in TYPES]
    if got != wanted:
        fail("gdb/MI watches show %s, expected %s" % (got, wanted))
    else:
        print("gdb/MI: a watch of each type shows the printed form")

    records = session(True)
    lists = [mi_children(r) for r in records if r.startswith("^done,numchild=")]
    wanted = [[("x", "1"), ("y", "2.5"), ("z", "-3")], ["x", "y", "z", "w"], ["x", "y", "z", "w"],
              ["row 0", "row 1", "row 2"], ["row 0", "row 1", "row 2", "row 3"],
              [("x", "1"), ("y", "5"), ("z", "9"), ("w", "-0.25")]]
    if len(lists) != len(wanted):
        fail("gdb/MI with the children on: %d child lists, expected %d:\n%s" % (len(lists), len(wanted), records))
        return
    for got, want in zip(lists, wanted):
        if isinstance(want[0], str):
            got = [name for name, _ in got]
        if got != want:
            fail("gdb/MI with the children on: children %s, expected %s" % (got, want))
    if not failures:
        print("gdb/MI with print tesk-core-children on: the members once each, a matrix's rows with their elements")


def check_gdb(args):
    where = paths(args.work)
    check_gdb_auto_load(args, where)
    check_gdb_prints(args, where, "auto-loaded")
    # The installed script, sourced by hand (a program without the section: MinGW, or the
    # auto-load turned off).
    check_gdb_prints(args, where, "sourced", early=["set auto-load python-scripts off"],
                     commands=["source " + where["script"]])
    check_gdb_mi(args, where)
    finish("gdb")


# ---- lldb -----------------------------------------------------------------------------------


def lldb_environment(lldb):
    """What lldb's Python needs here. Debian 12's lldb-14 looks for its module where
    python3-lldb-14 does not put it (lldb -P names a directory that does not exist): PYTHONPATH
    then names the package's. And lldb's embedded Python takes its standard library from the
    first python3 on PATH, which may be another Python than the one lldb links (a pyenv or a
    virtual environment): PYTHONHOME names the home of the libpython that lldb links."""
    env = dict(os.environ)
    real = os.path.realpath(shutil.which(lldb) or lldb)
    result = subprocess.run([lldb, "-P"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            universal_newlines=True, timeout=60)
    said = result.stdout.strip().splitlines()[-1] if result.stdout.strip() else ""
    if not os.path.isdir(os.path.join(said, "lldb")):
        root = os.path.dirname(os.path.dirname(real))
        found = sorted(glob.glob(os.path.join(root, "lib", "python3*", "dist-packages")))
        found = [path for path in found if os.path.isfile(os.path.join(path, "lldb", "embedded_interpreter.py"))]
        if found:
            env["PYTHONPATH"] = os.pathsep.join([found[-1]] + [p for p in [env.get("PYTHONPATH")] if p])
    linked = re.search(r"libpython(\d+\.\d+)", run(["ldd", real], check=False))
    if linked:
        homes = [home for home in ("/usr", "/usr/local")
                 if os.path.isfile(os.path.join(home, "lib", "python" + linked.group(1), "os.py"))]
        if homes:
            env["PYTHONHOME"] = homes[0]
    return env


LLDB_CHILDREN = r"""
import json
import lldb
frame = lldb.debugger.GetSelectedTarget().GetProcess().GetSelectedThread().GetSelectedFrame()
seen = {}
for name in %s:
    value = frame.FindVariable(name)
    seen[name] = [(value.GetChildAtIndex(i).GetName(), value.GetChildAtIndex(i).GetSummary() or
                   value.GetChildAtIndex(i).GetValue()) for i in range(value.GetNumChildren())]
row = frame.FindVariable("Matrix4").GetChildMemberWithName("row 1")
seen["Matrix4.row 1"] = [(row.GetChildAtIndex(i).GetName(), row.GetChildAtIndex(i).GetValue())
                         for i in range(row.GetNumChildren())]
print("CHILDREN " + json.dumps(seen))
"""


def check_lldb(args):
    where = paths(args.work)
    names = [name for name, _ in EXPECTED]
    script = os.path.join(args.work, "lldb_children.py")
    with open(script, "w") as f:
        f.write(LLDB_CHILDREN % json.dumps(list(TYPES)))
    command = [args.lldb, "--batch", "--no-lldbinit", "-o", "command script import " + where["script"],
               "-o", "breakpoint set --name Inspect", "-o", "run", "-o", "frame variable Reference *Pointer",
               "-o", "frame select 1", "-o", "frame variable " + " ".join(names),
               "-o", "command script import " + script, where["program"]]
    output = run(command, env=lldb_environment(args.lldb), check=False)
    lines = output.splitlines()
    wanted = [r"\((const )?%s\) %s = %s" % (TYPES[name.replace("Edges", "")], name, re.escape(text))
              for name, text in EXPECTED]
    wanted.append(r"\(const tesk::CMatrix4f\) \*Pointer = " + re.escape(dict(EXPECTED)["Matrix4"]))
    wanted.append(r"\(const tesk::CVector3f &\) Reference = 0x[0-9a-f]+ \(1, 2\.5, -3\): \{")
    missing = [pattern.replace("\\", "") for pattern in wanted if not any(re.fullmatch(pattern, line) for line in lines)]
    if missing:
        fail("lldb's frame variable lacks:\n  %s\nin:\n%s" % ("\n  ".join(missing), output[-4000:]))
    else:
        print("lldb: frame variable shows the %d values in the printed form" % len(wanted))

    found = [line for line in lines if line.startswith("CHILDREN ")]
    if not found:
        fail("lldb: no children report in:\n%s" % output[-3000:])
        finish("lldb")
        return
    seen = json.loads(found[0][len("CHILDREN "):])
    texts = dict(EXPECTED)
    wanted = {
        "Vector3": [["x", "1"], ["y", "2.5"], ["z", "-3"]],
        "Vector4": ["x", "y", "z", "w"],
        "Rotation": ["x", "y", "z", "w"],
        "Matrix3": [["row %d" % i, text] for i, text in enumerate(re.findall(r"\([^()]*\)", texts["Matrix3"]))],
        "Matrix4": [["row %d" % i, text] for i, text in enumerate(re.findall(r"\([^()]*\)", texts["Matrix4"]))],
        "Matrix4.row 1": [["x", "1"], ["y", "5"], ["z", "9"], ["w", "-0.25"]],
    }
    for name, children in wanted.items():
        got = seen.get(name)
        if got and isinstance(children[0], str):
            got = [child for child, _ in got]
        if got != children:
            fail("lldb: children of %s are %s, expected %s" % (name, seen.get(name), children))
    if not failures:
        print("lldb: the children are each component once and a matrix's rows (a row's are its elements)")
    finish("lldb")


# ---- natvis ---------------------------------------------------------------------------------

NATVIS_NAMESPACE = "{http://schemas.microsoft.com/vstudio/debugger/natvis/2010}"

GDB_MEMBERS = r"""
import json
gdb.execute("break Inspect")
gdb.execute("run")
gdb.execute("up")
with open(%r) as f:
    asked = json.load(f)
seen = {}
for variable, expression in asked:
    try:
        value = gdb.parse_and_eval("(%%s).%%s" %% (variable, expression))
        if value.type.strip_typedefs().code != gdb.TYPE_CODE_FLT:
            raise gdb.error("a %%s, not a float" %% value.type)
        seen[variable + "." + expression] = int(value.format_string(format="x", raw=True), 16)
    except gdb.error as error:
        seen[variable + "." + expression] = str(error)
print("MEMBERS " + json.dumps(seen))
"""


def natvis_views(path):
    """{type: (display string, [(item name, expression)], [(row name, display string, [expressions])])}"""
    root = ElementTree.parse(path).getroot()
    if root.tag != NATVIS_NAMESPACE + "AutoVisualizer":
        raise ValueError("the root element is %s, not AutoVisualizer of the natvis namespace" % root.tag)
    views = {}
    for view in root.findall(NATVIS_NAMESPACE + "Type"):
        expand = view.find(NATVIS_NAMESPACE + "Expand")
        items = [(item.get("Name"), item.text.strip()) for item in expand.findall(NATVIS_NAMESPACE + "Item")]
        rows = []
        for synthetic in expand.findall(NATVIS_NAMESPACE + "Synthetic"):
            rows.append((synthetic.get("Name"), synthetic.find(NATVIS_NAMESPACE + "DisplayString").text,
                         [item.text.strip() for item in synthetic.iter(NATVIS_NAMESPACE + "Item")]))
        views[view.get("Name")] = (view.find(NATVIS_NAMESPACE + "DisplayString").text, items, rows)
    return views


def display_expressions(text):
    """The expressions of a display string's {expression,format} fields ({{ and }} are braces)."""
    return [field.split(",")[0].strip() for field in re.findall(r"(?<!\{)\{([^{}]+)\}", text.replace("{{", ""))]


def render(text, variable, members, format_float_bits):
    def field(match):
        value = members.get(variable + "." + match.group(1).split(",")[0].strip())
        return format_float_bits(value) if isinstance(value, int) else "<%s>" % value
    return re.sub(r"\{([^{}]+)\}", field, text.replace("{{", "\0").replace("}}", "\1")).replace(
        "\0", "{").replace("\1", "}")


def check_natvis_members(args, where):
    sys.path.insert(0, PRINTERS_DIR)
    from tesk_core_printers import format_float_bits  # noqa: E402

    try:
        views = natvis_views(where["natvis"])
    except (ElementTree.ParseError, ValueError, AttributeError) as error:
        fail("the installed .natvis does not read as a natvis file: %s" % error)
        return
    variables = {type_name: variable for variable, type_name in TYPES.items()}
    if sorted(views) != sorted(variables):
        fail("the .natvis views %s, expected %s" % (sorted(views), sorted(variables)))
        return
    asked = []
    for type_name, (display, items, rows) in views.items():
        expressions = display_expressions(display) + [e for _, e in items]
        for _, row_display, row_items in rows:
            expressions += display_expressions(row_display) + row_items
        asked += [(variables[type_name], e) for e in dict.fromkeys(expressions)]
    request = os.path.join(args.work, "natvis_members.json")
    with open(request, "w") as f:
        json.dump(asked, f)
    script = os.path.join(args.work, "natvis_members.py")
    with open(script, "w") as f:
        f.write(GDB_MEMBERS % request)
    output = run([args.gdb, "-batch", "-nx", "-iex", "set auto-load python-scripts off", "-x", script,
                  where["program"]], check=False)
    found = [line for line in output.splitlines() if line.startswith("MEMBERS ")]
    if not found:
        fail("gdb gave no members for the .natvis:\n%s" % output[-3000:])
        return
    members = json.loads(found[0][len("MEMBERS "):])
    missing = ["%s of %s: %s" % (key.split(".", 1)[1], TYPES[key.split(".", 1)[0]], value)
               for key, value in members.items() if not isinstance(value, int)]
    if missing:
        fail("the .natvis names what the classes do not hold: %s" % "; ".join(missing))
    texts = dict(EXPECTED)
    for type_name, (display, items, rows) in views.items():
        variable = variables[type_name]
        shown = render(display, variable, members, format_float_bits)
        if shown != texts[variable]:
            fail("the .natvis shows %s %s as %s, expected %s" % (type_name, variable, shown, texts[variable]))
        if type_name in ("tesk::CMatrix3f", "tesk::CMatrix4f"):
            wanted = re.findall(r"\([^()]*\)", texts[variable])
            got = [render(row_display, variable, members, format_float_bits) for _, row_display, _ in rows]
            shown_items = ["(" + ", ".join(render("{%s}" % e, variable, members, format_float_bits) for e in row_items)
                           + ")" for _, _, row_items in rows]
            if got != wanted or shown_items != wanted or [n for n, _, _ in rows] != ["row %d" % i for i in
                                                                                     range(len(wanted))]:
                fail("the .natvis rows of %s: %s, their items %s, expected %s" % (type_name, got, shown_items, wanted))
        else:
            names = [name for name, _ in items]
            components = ["x", "y", "z"] + (["w"] if type_name != "tesk::CVector3f" else [])
            shown_items = "(" + ", ".join(render("{%s}" % e, variable, members, format_float_bits)
                                          for _, e in items) + ")"
            if names != components or shown_items != texts[variable]:
                fail("the .natvis children of %s: %s as %s, expected %s as %s" %
                     (type_name, names, shown_items, components, texts[variable]))
    if not failures:
        print("natvis: well-formed, the five types, %d member expressions that exist in the classes, "
              "display strings and children in the printed form" % len(members))


def linked_natvis(ninja_file):
    with open(ninja_file) as f:
        return re.findall(r"/NATVIS:(\S+)", f.read())


CLANG_CL_TOOLCHAIN = """\
# A game built with clang-cl for 64-bit Windows: configured only (no Windows SDK here), so the
# compiler's checks compile without linking.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER "{clang_cl}")
set(CMAKE_CXX_FLAGS_INIT "--target=x86_64-pc-windows-msvc")
set(CMAKE_LINKER "{lld_link}")
set(CMAKE_AR "{llvm_lib}")
set(CMAKE_MT "{llvm_mt}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
"""


def check_natvis_link(args, where):
    """The package names the .natvis to cl-style linkers only: g++'s build has none; a clang-cl
    game gets the installed copy from the package and the source tree's from add_subdirectory."""
    found = linked_natvis(os.path.join(where["consumer"], "build.ninja"))
    if found:
        fail("the g++ consumer's link names a .natvis: %s" % found)
    if not args.clang_cl:
        print("natvis: g++'s link names no .natvis; clang-cl not found (Debian package clang-tools): "
              "the cl-style link is left out")
        return
    tools = os.path.dirname(os.path.realpath(args.clang_cl))
    toolchain = os.path.join(args.work, "clang-cl.cmake")
    with open(toolchain, "w") as f:
        f.write(CLANG_CL_TOOLCHAIN.format(clang_cl=args.clang_cl, lld_link=os.path.join(tools, "lld-link"),
                                          llvm_lib=os.path.join(tools, "llvm-lib"),
                                          llvm_mt=os.path.join(tools, "llvm-mt")))
    games = [("package", os.path.join(HERE, "consumer"), ["-DCMAKE_PREFIX_PATH=" + where["prefix"]],
              where["natvis"]),
             ("source tree", os.path.join(SOURCE, "tests", "consumer", "subproject"), ["-DTESK_SOURCE_DIR=" + SOURCE],
              os.path.join(PRINTERS_DIR, "tesk_core.natvis"))]
    for what, project, options, natvis in games:
        directory = os.path.join(args.work, "clang-cl " + what)
        shutil.rmtree(directory, ignore_errors=True)
        run([args.cmake, "-S", project, "-B", directory, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
             "-DCMAKE_TOOLCHAIN_FILE=" + toolchain, *options])
        found = linked_natvis(os.path.join(directory, "build.ninja"))
        if [os.path.realpath(path) for path in found] != [os.path.realpath(natvis)]:
            fail("a clang-cl game from the %s links with /NATVIS %s, expected %s" % (what, found, natvis))
        else:
            print("natvis: a clang-cl game from the %s links with /NATVIS:%s" % (what, natvis))


def check_natvis(args):
    where = paths(args.work)
    check_natvis_members(args, where)
    check_natvis_link(args, where)
    finish("natvis")


# ---- number forms ---------------------------------------------------------------------------


def check_forms(args):
    sys.path.insert(0, PRINTERS_DIR)
    from tesk_core_printers import format_float_bits  # noqa: E402

    lines = run([args.forms_program]).splitlines()
    wrong = []
    for line in lines:
        bits, text = line.split(" ", 1)
        shown = format_float_bits(int(bits, 16))
        if shown != text:
            wrong.append("%s: %s, Print.h %s" % (bits, shown, text))
    if len(lines) < 20000:
        fail("the sample has only %d floats" % len(lines))
    if wrong:
        fail("%d of %d floats written unlike Print.h, e.g. %s" % (len(wrong), len(lines), "; ".join(wrong[:8])))
    else:
        print("forms: %d floats written as Print.h writes them" % len(lines))
    finish("forms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("step", choices=["setup", "gdb", "lldb", "natvis", "forms"])
    parser.add_argument("--work", required=True)
    parser.add_argument("--build")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cxx", default="g++")
    parser.add_argument("--cxx-flags", default="")
    parser.add_argument("--linker-flags", default="")
    parser.add_argument("--gdb")
    parser.add_argument("--lldb")
    parser.add_argument("--clang-cl")
    parser.add_argument("--forms-program")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    {"setup": setup, "gdb": check_gdb, "lldb": check_lldb, "natvis": check_natvis, "forms": check_forms}[args.step](args)


if __name__ == "__main__":
    main()
