"""Debugger views of tesk_core's math types, for gdb and for lldb.

CVector3f, CVector4f, CQuaternion, CMatrix3f and CMatrix4f are shown as tesk_core/Print.h's
operator<< writes them: components in storage order, "(1, 2.5, -3)"; a quaternion as its
(x, y, z, w); a matrix row by row, "((r0c0, r0c1, r0c2), (r1c0, ...), (...))", although it is
stored column by column. Each number is the shortest text that reads back to the same float,
as std::to_chars writes it, so a value copied from the debugger into a test gives the same bits.

gdb: a program linked with the library (ELF) carries this script in its .debug_gdb_scripts
section, which gdb runs for programs under its auto-load safe-path; elsewhere
"source <prefix>/share/tesk_core/debugger/tesk_core_printers.py". The members (x, y, z, w; a
matrix's rows) are offered to front ends after "set print tesk-core-children on".

lldb: "command script import <prefix>/share/tesk_core/debugger/tesk_core_printers.py" (in
~/.lldbinit) adds the summaries and the children.

Without a debugger the module only formats numbers (format_float and the helpers below).
"""

import math
import struct

# ---- the printed form ---------------------------------------------------------------------

class _Interval:
    """The numbers that read back as one positive finite float32: in units of a quarter of its
    ulp, the float is value, and every number in (low, high) reads back as it, the ends too when
    its significand is even (reading rounds a tie to even)."""

    def __init__(self, magnitude):
        field, fraction = magnitude >> 23, magnitude & 0x7FFFFF
        significand = fraction | 0x800000 if field else fraction
        self.binary = (field if field else 1) - 152  # the unit is 2^binary
        self.value = 4 * significand
        # Below a power of two (a normal one), the float below is half as far away.
        self.low = self.value - (1 if fraction == 0 and field > 1 else 2)
        self.high = self.value + 2
        self.inclusive = significand % 2 == 0

    def _scale(self, decimal):
        """(multiplier, divisor) taking a number in units to one in units of 10^decimal."""
        return (2 ** max(self.binary, 0) * 10 ** max(-decimal, 0), 2 ** max(-self.binary, 0) * 10 ** max(decimal, 0))

    def exponent(self):
        """floor(log10()) of the value."""
        decimal = math.floor(math.log10(self.value) + self.binary * math.log10(2))
        while True:
            multiplier, divisor = self._scale(decimal)
            if self.value * multiplier < divisor:  # value < 10^decimal
                decimal -= 1
            elif self.value * multiplier >= 10 * divisor:  # value >= 10^(decimal + 1)
                decimal += 1
            else:
                return decimal

    def closest(self, decimal):
        """The integer n nearest the value with n 10^decimal in the interval (a tie to the even
        one), or None."""
        multiplier, divisor = self._scale(decimal)
        low, high, value = self.low * multiplier, self.high * multiplier, self.value * multiplier
        first = -(-low // divisor)
        if first * divisor == low and not self.inclusive:
            first += 1
        last = high // divisor
        if last * divisor == high and not self.inclusive:
            last -= 1
        if first > last:
            return None
        below = min(max(value // divisor, first), last)
        above = min(below + 1, last)
        over, under = above * divisor - value, value - below * divisor
        return above if over < under or (over == under and below % 2) else below


def format_float_bits(bits):
    """The float32 with these bits as tesk_core/Print.h writes it: std::to_chars( first, last,
    float )'s form, the fewest characters that read back to the same float (fixed or scientific,
    fixed on a tie), of those the one nearest the value; "inf", "-inf", "-0", and "nan" for every
    NaN, whatever its sign and payload."""
    bits &= 0xFFFFFFFF
    sign = "-" if bits >> 31 else ""
    magnitude = bits & 0x7FFFFFFF
    if magnitude > 0x7F800000:
        return "nan"
    if magnitude == 0x7F800000:
        return sign + "inf"
    if magnitude == 0:
        return sign + "0"
    interval = _Interval(magnitude)

    # Scientific: the fewest significant digits.
    exponent = interval.exponent()
    for count in range(1, 10):
        shift = exponent - count + 1
        digits = interval.closest(shift)
        if digits is not None:
            break
    text = str(digits).rstrip("0")
    shift += len(str(digits)) - len(text)
    power = shift + len(text) - 1
    mantissa = text[0] + ("." + text[1:] if len(text) > 1 else "")
    scientific = "%se%s%02d" % (mantissa, "-" if power < 0 else "+", abs(power))

    # Fixed: as many digits after the point as the scientific form needs (fewer would mean fewer
    # significant digits), of those the number nearest the value (an integer's own digits).
    places = max(0, len(text) - 1 - power)
    text = str(interval.closest(-places)).rjust(places + 1, "0")
    fixed = text[: len(text) - places] + ("." + text[len(text) - places :] if places else "")

    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def format_float(value):
    """A Python float (a float32 value) as format_float_bits writes it."""
    return format_float_bits(struct.unpack("<I", struct.pack("<f", value))[0])


def format_components(bits):
    """A vector's or quaternion's components (float32 bits, storage order): "(1, 2.5, -3)"."""
    return "(" + ", ".join(format_float_bits(b) for b in bits) + ")"


def matrix_rows(bits, size):
    """The rows of a size x size matrix stored column by column: element (r, c) is bits[size c + r]."""
    return [[bits[size * column + row] for column in range(size)] for row in range(size)]


def format_matrix(bits, size):
    """A matrix row by row: "((r0c0, r0c1, r0c2), (r1c0, ...), (...))"."""
    return "(" + ", ".join(format_components(row) for row in matrix_rows(bits, size)) + ")"


# What each type holds: its components' names in storage order, or its matrix size.
VECTOR_COMPONENTS = {
    "tesk::CVector3f": ("x", "y", "z"),
    "tesk::CVector4f": ("x", "y", "z", "w"),
    "tesk::CQuaternion": ("x", "y", "z", "w"),
}
MATRIX_SIZES = {"tesk::CMatrix3f": 3, "tesk::CMatrix4f": 4}

# ---- gdb ----------------------------------------------------------------------------------

try:
    import gdb  # noqa: F401 (only inside gdb)
except ImportError:
    gdb = None

if gdb is not None:
    import gdb.printing

    class _ChildrenParameter(gdb.Parameter):
        """Whether tesk_core's math types offer their members (x, y, z, w; a matrix's rows) as
        children, which a front end's watch can expand. gdb's MI then gives such a value as
        "{...}" instead of its text, and print shows the members after it."""

        set_doc = "Set whether tesk_core's math types offer their members as children."
        show_doc = "Show whether tesk_core's math types offer their members as children."

        def __init__(self):
            super().__init__("print tesk-core-children", gdb.COMMAND_DATA, gdb.PARAM_BOOLEAN)
            self.value = False

        def get_show_string(self, value):
            return "Whether tesk_core's math types offer their members as children is " + value + "."

    try:
        gdb.parameter("print tesk-core-children")
    except RuntimeError:
        _ChildrenParameter()

    def _gdb_bits(value):
        """A float's bits, also where it has no address (gdb's /x gives a float's bits)."""
        return int(value.format_string(format="x", raw=True), 16)

    class _GdbVectorPrinter:
        def __init__(self, value, name):
            # A quaternion's components are those of its vec4.
            self.value = value["vec4"] if name == "tesk::CQuaternion" else value
            self.components = VECTOR_COMPONENTS[name]

        def to_string(self):
            return format_components([_gdb_bits(self.value[name]) for name in self.components])

    class _GdbVectorChildrenPrinter(_GdbVectorPrinter):
        def children(self):
            for name in self.components:
                yield name, self.value[name]

    class _GdbMatrixPrinter:
        def __init__(self, value, name):
            self.value, self.size = value, MATRIX_SIZES[name]

        def _bits(self):
            elements = self.value["m"]
            return [_gdb_bits(elements[i]) for i in range(self.size * self.size)]

        def to_string(self):
            return format_matrix(self._bits(), self.size)

    class _GdbMatrixChildrenPrinter(_GdbMatrixPrinter):
        def children(self):
            # A row is a CVector3f or CVector4f (float[N] where the program has no such type).
            try:
                row_type = gdb.lookup_type("tesk::CVector3f" if self.size == 3 else "tesk::CVector4f")
            except gdb.error:
                row_type = gdb.lookup_type("float").array(self.size - 1)
            for index, row in enumerate(matrix_rows(self._bits(), self.size)):
                yield "row %d" % index, gdb.Value(struct.pack("<%dI" % self.size, *row), row_type)

    class _GdbPrinters(gdb.printing.PrettyPrinter):
        """One subprinter per type, so that "disable pretty-printer .* tesk_core;tesk::CMatrix4f"
        turns one off. gdb's MI shows a value with a children method as "{...}", so a printer has
        one only while print tesk-core-children is on."""

        def __init__(self):
            names = list(VECTOR_COMPONENTS) + list(MATRIX_SIZES)
            super().__init__("tesk_core", [gdb.printing.SubPrettyPrinter(name) for name in names])

        def __call__(self, value):
            name = value.type.strip_typedefs().unqualified().tag
            if name is None or not self.enabled:
                return None
            for printer in self.subprinters:
                if printer.name == name and printer.enabled:
                    children = bool(gdb.parameter("print tesk-core-children"))
                    if name in MATRIX_SIZES:
                        return (_GdbMatrixChildrenPrinter if children else _GdbMatrixPrinter)(value, name)
                    return (_GdbVectorChildrenPrinter if children else _GdbVectorPrinter)(value, name)
            return None

    gdb.printing.register_pretty_printer(gdb.current_objfile(), _GdbPrinters(), replace=True)

# ---- lldb ---------------------------------------------------------------------------------
# lldb calls __lldb_init_module on "command script import"; it names the functions and classes
# below by this module's name.


def _lldb_object(valobj):
    """The object itself: a reference's referent, the formatters' own children left aside."""
    valobj = valobj.GetNonSyntheticValue()
    return valobj.Dereference() if valobj.GetType().IsReferenceType() else valobj


def _lldb_type_name(valobj):
    return _lldb_object(valobj).GetType().GetCanonicalType().GetUnqualifiedType().GetName()


def _lldb_bits(valobj, count):
    import lldb

    data = _lldb_object(valobj).GetData()
    error = lldb.SBError()
    bits = [data.GetUnsignedInt32(error, 4 * i) for i in range(count)]
    return bits if error.Success() else None


def lldb_vector_summary(valobj, internal_dict, options=None):
    bits = _lldb_bits(valobj, len(VECTOR_COMPONENTS[_lldb_type_name(valobj)]))
    return format_components(bits) if bits is not None else "<unreadable>"


def lldb_matrix_summary(valobj, internal_dict, options=None):
    size = MATRIX_SIZES[_lldb_type_name(valobj)]
    bits = _lldb_bits(valobj, size * size)
    return format_matrix(bits, size) if bits is not None else "<unreadable>"


class LldbVectorChildren:
    """x, y, z (and w) at their offsets: every component once, the union of CVector4f and a
    quaternion's vec4 left out."""

    def __init__(self, valobj, internal_dict):
        self.valobj = valobj
        self.components = VECTOR_COMPONENTS[_lldb_type_name(valobj)]

    def num_children(self):
        return len(self.components)

    def get_child_index(self, name):
        return self.components.index(name) if name in self.components else -1

    def get_child_at_index(self, index):
        import lldb

        if not 0 <= index < len(self.components):
            return None
        float_type = self.valobj.GetTarget().GetBasicType(lldb.eBasicTypeFloat)
        return _lldb_object(self.valobj).CreateChildAtOffset(self.components[index], 4 * index, float_type)

    def has_children(self):
        return True


class LldbMatrixChildren:
    """The rows, each a CVector3f or CVector4f (a float array where the program has no such type)."""

    def __init__(self, valobj, internal_dict):
        self.valobj = valobj
        self.size = MATRIX_SIZES[_lldb_type_name(valobj)]

    def num_children(self):
        return self.size

    def get_child_index(self, name):
        names = ["row %d" % i for i in range(self.size)]
        return names.index(name) if name in names else -1

    def get_child_at_index(self, index):
        import lldb

        if not 0 <= index < self.size:
            return None
        bits = _lldb_bits(self.valobj, self.size * self.size)
        if bits is None:
            return None
        target = self.valobj.GetTarget()
        row_type = target.FindFirstType("tesk::CVector3f" if self.size == 3 else "tesk::CVector4f")
        if not row_type.IsValid():
            row_type = target.GetBasicType(lldb.eBasicTypeFloat).GetArrayType(self.size)
        row = matrix_rows(bits, self.size)[index]
        data = lldb.SBData.CreateDataFromUInt32Array(lldb.eByteOrderLittle, 4, row)
        return self.valobj.CreateValueFromData("row %d" % index, data, row_type)

    def has_children(self):
        return True


def __lldb_init_module(debugger, internal_dict):
    for name in VECTOR_COMPONENTS:
        debugger.HandleCommand('type summary add -p -w tesk_core -F %s.lldb_vector_summary "%s"' % (__name__, name))
        debugger.HandleCommand('type synthetic add -p -w tesk_core -l %s.LldbVectorChildren "%s"' % (__name__, name))
    for name in MATRIX_SIZES:
        debugger.HandleCommand('type summary add -p -w tesk_core -F %s.lldb_matrix_summary "%s"' % (__name__, name))
        debugger.HandleCommand('type synthetic add -p -w tesk_core -l %s.LldbMatrixChildren "%s"' % (__name__, name))
    debugger.HandleCommand("type category enable tesk_core")
