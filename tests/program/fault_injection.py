#!/usr/bin/env python3
"""Shows that tesk_core_test catches real faults in the math.

Builds the test program from a copy of the sources, breaks the copy one way at a time (a small
text substitution), rebuilds incrementally and checks that the run fails with exactly one failed
assertion: the expected one, in the expected test case.

Usage: fault_injection.py --source DIR --work DIR --cxx COMPILER [--only NAME]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


INVERSE = "4\xd74 Inverse"

# (name, file, text to replace (must occur once), replacement, failing test case, failing expression)
VARIANTS = [
    ("FromTwoVectors without its opposite-direction branch",
     "tesk_core/include/tesk_core/Quaternion.h",
     "if ( tesk::Greater( w, g * OppositeThreshold ) )", "if ( tesk::Greater( w, g * OppositeThreshold ) || true )",
     "CQuaternion::FromTwoVectors", "AlmostEqual( QV, V2 )"),
    ("FromTwoVectors not normalising the cross-product branch",
     "tesk_core/include/tesk_core/Quaternion.h",
     "q = CQuaternion( CVector4f( Cross( From, To ), w ) );", "return CQuaternion( CVector4f( Cross( From, To ), w ) );",
     "CQuaternion::FromTwoVectors", "AlmostEqual( Q.vec4, CQuaternion::Identity().vec4 )"),
    ("quaternion from the full angle",
     "tesk_core/include/tesk_core/Quaternion.h",
     "const float h = Angle * 0.5f;", "const float h = Angle;",
     "Rotation matrices 1", "AlmostEqual( RV, QV )"),
    ("determinant with a wrong sign",
     "tesk_core/include/tesk_core/impl/Sse2.h",
     "__m128 Sum = SubLow( P, Splat<1>( P ) );", "__m128 Sum = AddLow( P, Splat<1>( P ) );",
     "Rotation matrices 1", "AlmostEqual( 1.0f, Det1, Tolerance )"),
    ("CalcInverseWithCheck accepting a singular matrix",
     "tesk_core/include/tesk_core/Matrix4f.h",
     "if ( !tesk::Greater( tesk::FloatAbs( Determinant ), tesk::AlmostEqualTolerance ) )", "if ( !tesk::Greater( tesk::FloatAbs( Determinant ), -1.0f ) )",
     INVERSE, "!CalcInverseWithCheck( M, Inverse )"),
    ("inverse with a wrong sign in a translation cofactor",
     "tesk_core/include/tesk_core/impl/Sse2.h",
     "CofactorPair( X0, N3, X1, N1, X2, N0 )",
     "CofactorPair( _mm_xor_pd( X0, _mm_set1_pd( -0.0 ) ), N3, X1, N1, X2, N0 )",
     INVERSE, "AlmostEqual( -Pos, MI.GetTranslation() )"),
    ("inverse with a wrong sign in a rotation cofactor",
     "tesk_core/include/tesk_core/impl/Sse2.h",
     "CofactorPair( Y1, N5, Y2, N4, Y3, N3 )",
     "CofactorPair( Y1, N5, _mm_xor_pd( Y2, _mm_set1_pd( -0.0 ) ), N4, Y3, N3 )",
     INVERSE, "AlmostEqual( MI, MT )"),
    ("per-axis BuildTransform not scaling an element of column 2",
     "tesk_core/include/tesk_core/impl/Sse2.h",
     "Mul( _mm_loadu_ps( R + 8 ), _mm_set1_ps( S[2] ) )",
     "Mul( _mm_loadu_ps( R + 8 ), _mm_setr_ps( S[2], S[2], 1.0f, S[2] ) )",
     "TRS matrices", "AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) )"),
    ("scalar BuildTransform keeping the scaled corner element",
     "tesk_core/include/tesk_core/impl/Sse2.h",
     "_mm_loadu_ps( R + 8 ), Scale ) );\n    Result[12] = T[0];\n    Result[13] = T[1];\n    Result[14] = T[2];\n    Result[15] = 1.0f;",
     "_mm_loadu_ps( R + 8 ), Scale ) );\n    Result[12] = T[0];\n    Result[13] = T[1];\n    Result[14] = T[2];\n    Result[15] = R[15] * S;",
     "TRS matrices - uniform scaling", "AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) )"),
]

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(tesk_core_faults LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_SOURCE_DIR}/cmake")
include(TeskBuildOptions)
include(TeskCatch2)
add_subdirectory(tesk_core)
add_subdirectory(tesk_core/test)
"""


def fail(message):
    sys.stderr.write("FAIL: %s\n" % message)
    sys.exit(1)


def sync(source, target):
    """Copies the files that differ, so that an unchanged tree rebuilds nothing."""
    for directory in ("cmake", "tesk_core"):
        for root, _, files in os.walk(os.path.join(source, directory)):
            for name in files:
                path = os.path.join(root, name)
                copy = os.path.join(target, os.path.relpath(path, source))
                with open(path, "rb") as f:
                    data = f.read()
                if os.path.exists(copy):
                    with open(copy, "rb") as f:
                        if f.read() == data:
                            continue
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                shutil.copy2(path, copy)
    write_if_changed(os.path.join(target, "CMakeLists.txt"), PROJECT.encode())


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def build(build_dir):
    result = subprocess.run(["cmake", "--build", build_dir, "--target", "tesk_core_test"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.buffer.write(result.stdout)
        fail("the build failed")


def run(program):
    """(exit status, [(test case, successes, failures, [failed expressions])], total failures)."""
    result = subprocess.run([program, "-r", "xml"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, timeout=600)
    text = result.stdout.decode("utf-8", "replace")
    # Catch2 writes bytes that are not UTF-8 as \xNN.
    text = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), text)
    root = ET.fromstring(text)
    cases = []
    for case in root.iter("TestCase"):
        totals = case.find("OverallResult")
        failed = [e.findtext("Original").strip() for e in case.iter("Expression") if e.get("success") == "false"]
        cases.append((case.get("name"), totals.get("success") == "true", failed))
    overall = root.find("OverallResults")
    return result.returncode, cases, int(overall.get("failures"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--only")
    args = parser.parse_args()

    tree = os.path.join(args.work, "src")
    build_dir = os.path.join(args.work, "build")
    sync(args.source, tree)
    # The baseline kernels only: the faults are put into them, and AVX ones chosen at run time
    # would hide them (the differential check holds every path to the same bits).
    subprocess.run(["cmake", "-S", tree, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_CXX_COMPILER=" + args.cxx, "-DTESK_RUNTIME_DISPATCH=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    program = os.path.join(build_dir, "tesk_core", "test", "tesk_core_test")

    build(build_dir)
    status, cases, failures = run(program)
    if status != 0 or failures != 0:
        fail("the unbroken copy does not pass (exit %d, %d failures)" % (status, failures))

    bitten = set()
    for name, path, old, new, case_name, expression in VARIANTS:
        if args.only and args.only not in name:
            continue
        file = os.path.join(tree, path)
        with open(os.path.join(args.source, path), encoding="utf-8") as f:
            original = f.read()
        if original.count(old) != 1:
            fail("%s: the text to break occurs %d times in %s" % (name, original.count(old), path))
        try:
            with open(file, "w", encoding="utf-8") as f:
                f.write(original.replace(old, new))
            build(build_dir)
            status, cases, failures = run(program)
        finally:
            with open(file, "w", encoding="utf-8") as f:
                f.write(original)
        failed_cases = [(n, e) for n, ok, e in cases if not ok]
        print("%-60s exit %d, failed: %r" % (name, status, failed_cases))
        if status < 1:
            fail("%s: exit status %d" % (name, status))
        if failures != 1 or failed_cases != [(case_name, [expression])]:
            fail("%s: expected the one failure %r in %r" % (name, expression, case_name))
        if len(cases) != 10 or any(not ok for n, ok, _ in cases if n != case_name):
            fail("%s: the other test cases did not all run and pass" % name)
        bitten.add(case_name)

    build(build_dir)
    if not args.only:
        matrix_cases = {"CQuaternion::FromTwoVectors", "Rotation matrices 1", INVERSE, "TRS matrices",
                        "TRS matrices - uniform scaling"}
        if bitten != matrix_cases:
            fail("no variant shows %r failing" % sorted(matrix_cases - bitten))
    print("every broken variant failed at its expected assertion")


if __name__ == "__main__":
    main()
