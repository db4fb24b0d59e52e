#!/usr/bin/env python3
"""Turns the benchmark's JSON output into the table and the chart of docs/performance.md.

Usage: report.py --o2 ROUND.json... [--sse2 ROUND.json...] [--ipo ROUND.json...] [--glm-default ROUND.json...]
                 --doc docs/performance.md --svg docs/performance.svg [--machine TEXT] [--compiler TEXT]

--o2 is the default build (on x86-64 the out-of-line 4x4 operations on the AVX kernels where
the CPU has AVX), --sse2 the same build with those operations kept on SSE2
(TESK_RUNTIME_DISPATCH=OFF), --ipo the default build with interprocedural optimisation,
--glm-default the benchmark program built without GLM_FORCE_INLINE (its glm 4x4 product row,
round by round against the --o2 rounds of the same number). Below the table: the cost of the
start-up choice, the product into a local through the operator against its kernel called
directly.

Each JSON file is one round: every benchmark run once (counter ns_per_op); a file holding
repetitions counts as one round with their median. A time in the table is the median over the
rounds; a ratio ours / fastest peer is formed within each round, where the three libraries ran
side by side, and its median over the rounds is shown. The table replaces the text between the
markers "<!-- results begin -->" and "<!-- results end -->" in the document; the chart of the
ratios is written as a self-contained SVG.
"""
import argparse
import json
import os
import statistics
import sys

BEGIN = "<!-- results begin -->"
END = "<!-- results end -->"

# Display names and order.
OPERATIONS = [
    ("mat4_mul", "CMatrix4f * CMatrix4f"),
    ("mat4_vec", "CMatrix4f * CVector4f"),
    ("mat4_transform_point", "CMatrix4f::CalcTransformedPoint"),
    ("mat4_scale", "CMatrix4f * float"),
    ("mat4_transpose", "CMatrix4f::CalcTranspose"),
    ("mat4_determinant", "CalcDeterminant"),
    ("mat4_inverse", "CalcInverse"),
    ("mat4_inverse_check", "CalcInverseWithCheck"),
    ("build_transform_vec", "BuildTransform( T, R, CVector3f )"),
    ("build_transform_scalar", "BuildTransform( T, R, float )"),
    ("mat4_almost_equal", "AlmostEqual( CMatrix4f, CMatrix4f )"),
    ("mat3_mul", "CMatrix3f * CMatrix3f"),
    ("mat3_vec", "CMatrix3f * CVector3f"),
    ("mat3_inverse", "CalcInverse( CMatrix3f )"),
    ("vec3_normalize", "CVector3f::CalcNormalized"),
    ("vec3_length", "CVector3f::CalcLength"),
    ("vec3_lerp", "Lerp( CVector3f, CVector3f, float )"),
    ("quat_to_mat3", "CQuaternion::CalcRotationMatrix"),
    ("quat_mul", "CQuaternion * CQuaternion"),
    ("quat_rotate", "CQuaternion::CalcRotatedVector"),
    ("quat_from_two_vectors", "CQuaternion::FromTwoVectors"),
    ("quat_from_axis_angle", "CQuaternion::FromAxisAngle"),
    ("quat_slerp", "Slerp( CQuaternion, CQuaternion, float )"),
    ("quat_nlerp", "Nlerp( CQuaternion, CQuaternion, float )"),
    ("quat_from_mat3", "CQuaternion::FromRotationMatrix"),
    ("random_float", "CRandom::NextFloat"),
    ("random_hemisphere", "CRandom::NextHemisphereVector"),
    ("batch_mul", "Multiply( A, B, Out, N )"),
    ("batch_mul_one", "Multiply( M, B, Out, N )"),
    ("batch_transform", "Transform( M, V, Out, N )"),
    ("batch_inverse", "Invert( M, Out, N )"),
]
FORMS = ["throughput", "local", "then-vector", "latency"]
LIBRARIES = ["tesk", "glm", "eigen"]
# The operations whose kernel the run-time dispatch chooses.
DISPATCHED = {"mat4_mul", "mat4_scale", "mat4_determinant", "mat4_inverse", "mat4_inverse_check", "mat4_almost_equal",
              "batch_mul", "batch_mul_one", "batch_transform", "batch_inverse"}


def load_round(path):
    """{(operation, form, library): ns per operation} of one round."""
    with open(path) as f:
        data = json.load(f)
    result = {}
    medians = {}
    for entry in data["benchmarks"]:
        name = entry.get("run_name", entry["name"])
        key = tuple(name.split("/")[:3])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[key] = float(entry["ns_per_op"])
        else:
            result[key] = float(entry["ns_per_op"])
    if medians:
        return medians
    if not result:
        sys.exit("%s: no benchmark results" % path)
    return result


def combine(paths):
    """(median time per key, median ratio ours / fastest peer per (operation, form))."""
    rounds = [load_round(path) for path in paths]
    times = {}
    for key in rounds[0]:
        values = [r[key] for r in rounds if key in r]
        times[key] = statistics.median(values)
    ratios = {}
    for operation, form, library in times:
        if library != "tesk":
            continue
        per_round = [r[(operation, form, "tesk")] / min(r[(operation, form, "glm")], r[(operation, form, "eigen")])
                     for r in rounds
                     if all((operation, form, lib) in r for lib in LIBRARIES)]
        if per_round:
            ratios[(operation, form)] = statistics.median(per_round)
    return times, ratios


def rows(o2, ipo, sse2=None):
    times, ratios = o2
    for operation, title in OPERATIONS:
        for form in FORMS:
            if (operation, form) not in ratios:
                continue
            row = {"operation": operation, "title": title, "form": form,
                   "ours": times[(operation, form, "tesk")], "glm": times[(operation, form, "glm")],
                   "eigen": times[(operation, form, "eigen")], "ratio": ratios[(operation, form)]}
            if ipo and (operation, form) in ipo[1]:
                row["ipo"] = ipo[0][(operation, form, "tesk")]
                row["ipo_ratio"] = ipo[1][(operation, form)]
            if sse2 and operation in DISPATCHED and (operation, form) in sse2[1]:
                row["sse2"] = sse2[0][(operation, form, "tesk")]
                row["sse2_ratio"] = sse2[1][(operation, form)]
            yield row


def table(all_rows, machine, compiler, with_ipo, with_sse2=False):
    lines = []
    if machine:
        lines.append("Machine: %s. Compiler: %s." % (machine, compiler))
        lines.append("")
    header = "| Operation | Form | ours ns | glm ns | Eigen ns | ours / fastest peer |"
    rule = "|---|---|---:|---:|---:|---:|"
    if with_sse2:
        header += " ours ns, SSE2 path | ours / fastest peer, SSE2 path |"
        rule += "---:|---:|"
    if with_ipo:
        header += " ours ns, IPO | ours / fastest peer, IPO |"
        rule += "---:|---:|"
    lines += [header, rule]
    for r in all_rows:
        line = "| `%s` | %s | %.2f | %.2f | %.2f | %.2f |" % (r["title"], r["form"], r["ours"], r["glm"], r["eigen"], r["ratio"])
        if with_sse2:
            line += " %.2f | %.2f |" % (r["sse2"], r["sse2_ratio"]) if "sse2" in r else " | |"
        if with_ipo:
            line += " %.2f | %.2f |" % (r["ipo"], r["ipo_ratio"]) if "ipo" in r else " | |"
        lines.append(line)
    return "\n".join(lines) + "\n"


def dispatch_table(paths):
    """The product into a local through the operator against its kernel called directly."""
    rounds = [load_round(path) for path in paths]
    key_ours = ("dispatch_mul", "local", "tesk")
    key_direct = ("dispatch_mul", "local", "direct")
    pairs = [(r[key_ours], r[key_direct]) for r in rounds if key_ours in r and key_direct in r]
    if not pairs:
        return ""
    ours = statistics.median(p[0] for p in pairs)
    direct = statistics.median(p[1] for p in pairs)
    difference = statistics.median(p[0] - p[1] for p in pairs)
    return ("\n| `CMatrix4f * CMatrix4f` into a local | ns |\n|---|---:|\n"
            "| through the operator (the jump to the chosen kernel) | %.2f |\n"
            "| the same kernel called directly | %.2f |\n"
            "| difference, median of the rounds' differences | %+.2f |\n" % (ours, direct, difference))


def glm_default_line(o2_paths, default_paths):
    """glm's product in its default configuration against forced inlining, round by round."""
    key = ("mat4_mul", "throughput", "glm")
    forced = {os.path.basename(path): load_round(path).get(key) for path in o2_paths}
    default = {os.path.basename(path): load_round(path).get(key) for path in default_paths}
    pairs = [(default[i], forced[i]) for i in default if default[i] and forced.get(i)]
    if not pairs:
        return ""
    return ("\nglm in its default configuration (the same benchmark program built without "
            "`GLM_FORCE_INLINE`, run in the same rounds): the 4x4 product into an existing array takes "
            "%.2f ns, %.2f times its time with forced inlining (%.2f ns).\n"
            % (statistics.median(p[0] for p in pairs), statistics.median(p[0] / p[1] for p in pairs),
               statistics.median(p[1] for p in pairs)))


def svg(all_rows, with_ipo, with_sse2=False):
    bar = 9
    gap = 7
    left = 330
    width = 420
    scale_max = 2.0
    per_row = bar * (1 + int(with_ipo) + int(with_sse2)) + gap
    top = 40
    height = top + per_row * len(all_rows) + 40
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" font-size="11">'
           % (left + width + 60, height),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="10" y="18" font-size="13">ours / fastest of glm and Eigen (time per operation; lower is faster)</text>']
    legend_y = 30
    out.append('<rect x="10" y="%d" width="10" height="8" fill="#3b6fb6"/><text x="24" y="%d">g++ -O2</text>'
               % (legend_y - 7, legend_y))
    if with_ipo:
        out.append('<rect x="90" y="%d" width="10" height="8" fill="#e08a2c"/><text x="104" y="%d">g++ -O2 with IPO</text>'
                   % (legend_y - 7, legend_y))
    if with_sse2:
        out.append('<rect x="220" y="%d" width="10" height="8" fill="#6aa84f"/><text x="234" y="%d">SSE2 path</text>'
                   % (legend_y - 7, legend_y))
    y = top
    for r in all_rows:
        out.append('<text x="%d" y="%d" text-anchor="end">%s, %s</text>'
                   % (left - 6, y + bar, r["title"].replace("<", "&lt;"), r["form"]))
        bars = [("#3b6fb6", r["ratio"])]
        if with_sse2 and "sse2_ratio" in r:
            bars.append(("#6aa84f", r["sse2_ratio"]))
        if with_ipo and "ipo_ratio" in r:
            bars.append(("#e08a2c", r["ipo_ratio"]))
        for i, (color, value) in enumerate(bars):
            length = min(value, scale_max) / scale_max * width
            out.append('<rect x="%d" y="%d" width="%.1f" height="%d" fill="%s"/>' % (left, y + i * bar, length, bar - 1, color))
            out.append('<text x="%.1f" y="%d" font-size="9">%.2f</text>' % (left + length + 3, y + i * bar + bar - 1, value))
        y += per_row
    for tick in (0.5, 1.0, 1.5, 2.0):
        x = left + tick / scale_max * width
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="%s" stroke-width="%s"/>'
                   % (x, top - 4, x, y, "black" if tick == 1.0 else "#bbbbbb", "1.2" if tick == 1.0 else "0.6"))
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%.1f</text>' % (x, y + 14, tick))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--o2", required=True, nargs="+")
    parser.add_argument("--ipo", nargs="+")
    parser.add_argument("--sse2", nargs="+")
    parser.add_argument("--doc", required=True)
    parser.add_argument("--svg", required=True)
    parser.add_argument("--glm-default", nargs="+")
    parser.add_argument("--machine", default="")
    parser.add_argument("--compiler", default="")
    args = parser.parse_args()

    o2 = combine(args.o2)
    ipo = combine(args.ipo) if args.ipo else None
    sse2 = combine(args.sse2) if args.sse2 else None
    all_rows = list(rows(o2, ipo, sse2))
    with_sse2 = sse2 is not None

    with open(args.doc, encoding="utf-8") as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc:
        sys.exit("%s: the markers %s and %s are missing" % (args.doc, BEGIN, END))
    head, rest = doc.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    text = table(all_rows, args.machine, args.compiler, ipo is not None, with_sse2) + dispatch_table(args.o2)
    if args.glm_default:
        text += glm_default_line(args.o2, args.glm_default)
    doc = head + BEGIN + "\n" + text + END + tail
    with open(args.doc, "w", encoding="utf-8") as f:
        f.write(doc)
    with open(args.svg, "w", encoding="utf-8") as f:
        f.write(svg(all_rows, ipo is not None, with_sse2))
    print(text)


if __name__ == "__main__":
    main()
