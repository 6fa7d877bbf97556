#!/usr/bin/env python3
"""Generate the web-service contract tables of wscontracts/ from the contract
catalogue document (markdown).

Run once by a developer when the catalogue changes; the build never runs it.
The generated C++ files are committed under wscontracts/src/generated/.

    python3 wscontracts/tools/gen_contracts.py CATALOGUE.md wscontracts/src/generated

The catalogue lists:
  * the interface tables ("### `ICTe` (42 operations)" followed by a markdown
    table of operation | parameters | result type);
  * the complex types ("**Namespace X** (N types)" followed by a table of
    type | properties, in order);
  * the enumerations ("Namespace X (N):" followed by "- `Name`: members");
  * the array types ("Namespace X (N): ArrayOfA: T; ArrayOfB: T.").
Every count in a heading is checked against the rows found; every type
reference must resolve to exactly one catalogue type.
"""
import re
import sys
from collections import OrderedDict

DC_PREFIX = "Dominio.ObjetosDeValor."
ARRAYS_NS = "@arrays"      # serialization-arrays namespace (role, not a path)
STREAM_NS = "@stream"      # message-stream namespace

SIMPLE = {
    "text": "String", "string": "String", "int": "Int", "long": "Long",
    "double": "Double", "Boolean": "Boolean", "decimal": "Decimal",
    "dateTime": "DateTime", "any": "AnyType", "byte": "Byte",
}
OPTIONAL, NILLABLE = 1, 4


def fail(msg):
    sys.exit("gen_contracts: " + msg)


def fix_mojibake(s):
    # Two enumeration members arrive as UTF-8 read as Latin-1 ("PoupanÃ§a");
    # the wire names are the properly decoded ones.
    if "Ã" in s:
        try:
            return s.encode("latin-1").decode("utf-8")
        except (UnicodeEncodeError, UnicodeDecodeError):
            fail("undecodable name %r" % s)
    return s


def ns_from_bracket(b):
    if b == "ObjetosDeValor":
        return "Dominio.ObjetosDeValor"
    if b.startswith("Dominio."):
        return b
    return DC_PREFIX + b


class Type:
    def __init__(self, kind, ns, name):
        self.kind, self.ns, self.name = kind, ns, name
        self.members = []     # class: (name, typeref, flags, item); enum: names
        self.item = None      # array: typeref text
        self.cls = self.elem = None


def parse(lines):
    types = []          # catalogue order
    interfaces = OrderedDict()
    i = 0
    n = len(lines)
    mode = None
    cur_iface = None
    expected = []       # (what, count, found-getter)
    while i < n:
        line = lines[i].rstrip("\n")
        m = re.match(r"^### `(\w+)` \((\d+) operations\)", line)
        if m:
            cur_iface = m.group(1)
            interfaces[cur_iface] = {"count": int(m.group(2)), "ops": []}
            mode = "ops"
            i += 1
            continue
        m = re.match(r"^\*\*Namespace ([\w.]+)\*\* \((\d+) types?\)", line)
        if m:
            mode = ("classes", m.group(1), int(m.group(2)), len(types))
            expected.append(mode)
            cur_iface = None
            i += 1
            continue
        if line.startswith("**Enumerations**"):
            mode = "enums"
        elif line.startswith("**Array types**"):
            mode = "arrays"
        elif line.startswith("# "):
            cur_iface = None
            if mode == "arrays":
                break
        if mode == "ops" and line.startswith("| `") and cur_iface:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            op = cells[0].strip("`")
            interfaces[cur_iface]["ops"].append((op, cells[1], cells[2]))
        elif isinstance(mode, tuple) and line.startswith("| `"):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            t = Type("class", mode[1], cells[0].strip("`"))
            for prop in cells[1].split(";"):
                t.members.append(prop.strip())
            types.append(t)
        elif mode == "enums":
            m = re.match(r"^Namespace ([\w.]+) \((\d+)\):", line)
            if m:
                enum_ns = m.group(1)
                expected.append(("enums", enum_ns, int(m.group(2)), len(types)))
            m = re.match(r"^- `(\w+)`: (.*)$", line)
            if m:
                t = Type("enum", enum_ns, m.group(1))
                t.members = [fix_mojibake(x.strip()) for x in m.group(2).split(",")]
                types.append(t)
        elif mode == "arrays":
            m = re.match(r"^(?:Namespace ([\w.]+)|The (serialization-arrays|message-stream) namespace) \((\d+)\): (.*)\.$", line)
            if m:
                ns = m.group(1) or (ARRAYS_NS if m.group(2) == "serialization-arrays" else STREAM_NS)
                expected.append(("arrays", ns, int(m.group(3)), len(types)))
                for part in m.group(4).split("; "):
                    name, _, item = part.partition(": ")
                    t = Type("array", ns, name.strip())
                    t.item = item.strip()
                    types.append(t)
        i += 1
    # heading counts
    for idx, exp in enumerate(expected):
        start = exp[3]
        end = expected[idx + 1][3] if idx + 1 < len(expected) else len(types)
        if end - start != exp[2]:
            fail("%s %s: heading says %d, found %d" % (exp[0], exp[1], exp[2], end - start))
    for name, iface in interfaces.items():
        if len(iface["ops"]) != iface["count"]:
            fail("interface %s: heading says %d operations, found %d" % (name, iface["count"], len(iface["ops"])))
    return types, interfaces


class Resolver:
    def __init__(self, types):
        self.by_name = {}
        for idx, t in enumerate(types):
            self.by_name.setdefault(t.name, []).append(idx)
        self.types = types

    def resolve(self, text, where):
        """Return ('simple', Name) or ('type', index)."""
        text = text.strip()
        if text in SIMPLE:
            return ("simple", SIMPLE[text])
        m = re.match(r"^(\w+)(?: \(([\w.]+)\))?$", text)
        if not m:
            fail("%s: bad type reference %r" % (where, text))
        name, bracket = m.group(1), m.group(2)
        cands = self.by_name.get(name, [])
        if bracket:
            ns = ns_from_bracket(bracket)
            cands = [c for c in cands if self.types[c].ns == ns]
        if len(cands) != 1:
            fail("%s: type %r resolves to %d catalogue types" % (where, text, len(cands)))
        return ("type", cands[0])


PROP_RE = re.compile(r"^(\w+)([*~!]?)(?:: (.+?))?(?: \[item (\w+)\])?$")


def build(types, interfaces):
    r = Resolver(types)
    for t in types:
        where = "%s (%s)" % (t.name, t.ns)
        if t.kind == "class":
            props = []
            for p in t.members:
                m = PROP_RE.match(p)
                if not m:
                    fail("%s: bad property %r" % (where, p))
                pname, mark, ptype, item = m.groups()
                ref = r.resolve(ptype or "text", where + "." + pname)
                if ref[0] == "simple":
                    by_ref = ref[1] in ("String", "AnyType")
                else:
                    by_ref = types[ref[1]].kind != "enum"
                flags = (OPTIONAL | NILLABLE) if by_ref else OPTIONAL
                flags = {"*": OPTIONAL | NILLABLE, "~": NILLABLE, "!": 0}.get(mark, flags)
                if item and not (ref[0] == "type" and types[ref[1]].kind == "array"):
                    fail("%s.%s: item name on a non-array" % (where, pname))
                props.append((pname, ref, flags, item))
            t.members = props
        elif t.kind == "array":
            t.item = r.resolve(t.item, where)
    ops = OrderedDict()
    for iname, iface in interfaces.items():
        lst = []
        for op, params, result in iface["ops"]:
            where = iname + "." + op
            plist = []
            if iname == "ATMWebSvrPortType":
                for p in params.split(","):
                    plist.append((p.strip().strip("`"), ("simple", "String"), False))
                lst.append((op, plist, ("simple", "String")))
                continue
            if params != "(none)":
                for p in re.findall(r"`(\w+)`(\??): ([^,]+(?:\([^)]*\))?)", params):
                    plist.append((p[0], r.resolve(p[2], where + "." + p[0]), p[1] == "?"))
                if len(plist) != params.count("`") // 2:
                    fail("%s: parameter list not fully read" % where)
            lst.append((op, plist, r.resolve(result, where + " result")))
        ops[iname] = lst
    return ops


def reachable(types, roots):
    seen, order = set(), []
    stack = list(reversed(roots))

    def visit(idx):
        if idx in seen:
            return
        seen.add(idx)
        t = types[idx]
        if t.kind == "class":
            for _, ref, _, _ in t.members:
                if ref[0] == "type":
                    visit(ref[1])
        elif t.kind == "array" and t.item[0] == "type":
            visit(t.item[1])
    for idx in roots:
        visit(idx)
    return seen


def assign_class_names(types):
    """Library class names, unique in the registry. Enumerations keep their
    own names; each class declares its properties in X2, X3, ... and its
    global element class is X where that name is free; arrays take their own
    name or, on a clash, the next digit."""
    used = set()

    def take(base, allow_plain):
        if allow_plain and base not in used:
            used.add(base)
            return base
        d = 2
        while base + str(d) in used:
            d += 1
        used.add(base + str(d))
        return base + str(d)
    for t in types:
        if t.kind == "enum":
            if t.name in used:
                fail("enumeration name %s used twice" % t.name)
            t.cls = take(t.name, True)
    for t in types:
        if t.kind == "class":
            t.cls = take(t.name, False)
    for t in types:
        if t.kind == "class":
            t.elem = take(t.name, True)
        elif t.kind == "array":
            t.cls = take(t.name, True)


def c_str(s):
    out = []
    for ch in s:
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append("".join("\\x%02x" % b for b in ch.encode("utf-8")) + '""')
    return '"' + "".join(out) + '"'


HEADER = "// Generated by wscontracts/tools/gen_contracts.py; do not edit by hand.\n"


def emit(types, ops, outdir):
    namespaces = []
    for t in types:
        if t.ns not in namespaces:
            namespaces.append(t.ns)
    ns_index = {ns: k for k, ns in enumerate(namespaces)}
    # per-namespace local index
    local = {}
    per_ns = OrderedDict((ns, []) for ns in namespaces)
    for idx, t in enumerate(types):
        local[idx] = (ns_index[t.ns], len(per_ns[t.ns]))
        per_ns[t.ns].append(idx)

    def ref(rf):
        if rf[0] == "simple":
            return "{-1, int16_t(SimpleType::%s)}" % rf[1]
        a, b = local[rf[1]]
        return "{%d, %d}" % (a, b)

    def ident(ns):
        return re.sub(r"\W", "_", ns.lstrip("@"))

    lines = [HEADER, '#include "../catalogue_tables_p.h"', "",
             "namespace vargo::wscontracts::data {", "", "namespace {", ""]
    for ns, idxs in per_ns.items():
        members, enums = [], []
        for idx in idxs:
            t = types[idx]
            if t.kind == "class":
                for pname, rf, flags, item in t.members:
                    members.append("    {%s, %s, %d, %s}," % (c_str(pname), ref(rf), flags, c_str(item) if item else "nullptr"))
            elif t.kind == "enum":
                enums.extend("    %s," % c_str(m) for m in t.members)
        if members:
            lines.append("constexpr MemberDef kMembers_%s[] = {" % ident(ns))
            lines += members
            lines.append("};")
        if enums:
            lines.append("constexpr const char* kEnumMembers_%s[] = {" % ident(ns))
            lines += enums
            lines.append("};")
        lines.append("constexpr TypeDef kTypes_%s[] = {" % ident(ns))
        m_off = e_off = 0
        for idx in idxs:
            t = types[idx]
            if t.kind == "class":
                lines.append("    {TypeKind::Class, %s, %s, %s, %d, %d, {-1, 0}}," % (
                    c_str(t.name), c_str(t.cls), c_str(t.elem), m_off, len(t.members)))
                m_off += len(t.members)
            elif t.kind == "enum":
                lines.append("    {TypeKind::Enumeration, %s, %s, nullptr, %d, %d, {-1, 0}}," % (
                    c_str(t.name), c_str(t.cls), e_off, len(t.members)))
                e_off += len(t.members)
            else:
                lines.append("    {TypeKind::Array, %s, %s, nullptr, 0, 0, %s}," % (
                    c_str(t.name), c_str(t.cls), ref(t.item)))
        lines.append("};")
        lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const NamespaceTable kNamespaces[] = {")
    for ns, idxs in per_ns.items():
        has_m = any(types[i].kind == "class" for i in idxs)
        has_e = any(types[i].kind == "enum" for i in idxs)
        if ns == ARRAYS_NS:
            role, path = "NamespaceRole::SerializationArrays", "nullptr"
        elif ns == STREAM_NS:
            role, path = "NamespaceRole::MessageStream", "nullptr"
        else:
            role, path = "NamespaceRole::DataContract", c_str(ns)
        lines.append("    {%s, %s, kTypes_%s, std::size(kTypes_%s), %s, %s}," % (
            role, path, ident(ns), ident(ns),
            "kMembers_" + ident(ns) if has_m else "nullptr",
            "kEnumMembers_" + ident(ns) if has_e else "nullptr"))
    lines.append("};")
    lines.append("const std::size_t kNamespaceCount = std::size(kNamespaces);")
    lines.append("")
    lines.append("} // namespace vargo::wscontracts::data")
    with open(outdir + "/catalogue_data.cpp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    # contract sets: operations and the types each set declares
    lines = [HEADER, '#include "../catalogue_tables_p.h"', "",
             "namespace vargo::wscontracts::data {", "", "namespace {", ""]
    sets = []
    for iname, oplist in ops.items():
        key = ident(iname)
        for k, (op, plist, result) in enumerate(oplist):
            if plist:
                lines.append("constexpr ParamDef kParams_%s_%d[] = {" % (key, k))
                for pname, rf, marked in plist:
                    lines.append("    {%s, %s, %s}," % (c_str(pname), ref(rf), "true" if marked else "false"))
                lines.append("};")
        lines.append("constexpr OperationDef kOperations_%s[] = {" % key)
        for k, (op, plist, result) in enumerate(oplist):
            lines.append("    {%s, %s, %d, %s}," % (
                c_str(op), ("kParams_%s_%d" % (key, k)) if plist else "nullptr", len(plist), ref(result)))
        lines.append("};")
        roots = []
        for op, plist, result in oplist:
            for _, rf, _ in plist:
                if rf[0] == "type":
                    roots.append(rf[1])
            if result[0] == "type":
                roots.append(result[1])
        seen = reachable(types, roots)
        sets.append((iname, key, sorted(seen)))
        if seen:
            lines.append("constexpr TypeRef kSetTypes_%s[] = {" % key)
            for idx in sorted(seen):
                lines.append("    %s, // %s" % (ref(("type", idx)), types[idx].name))
            lines.append("};")
        lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const ContractSetTable kContractSets[] = {")
    for iname, key, seen in sets:
        lines.append("    {%s, kOperations_%s, std::size(kOperations_%s), %s, %d}," % (
            c_str(iname), key, key, ("kSetTypes_" + key) if seen else "nullptr", len(seen)))
    lines.append("};")
    lines.append("const std::size_t kContractSetCount = std::size(kContractSets);")
    lines.append("")
    lines.append("} // namespace vargo::wscontracts::data")
    with open(outdir + "/contracts_data.cpp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return sets


def main():
    if len(sys.argv) != 3:
        fail("usage: gen_contracts.py CATALOGUE.md OUTDIR")
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.readlines()
    types, interfaces = parse(lines)
    ops = build(types, interfaces)
    assign_class_names(types)
    sets = emit(types, ops, sys.argv[2])
    kinds = {}
    for t in types:
        kinds[t.kind] = kinds.get(t.kind, 0) + 1
    covered = set()
    for _, _, seen in sets:
        covered |= set(seen)
    unreached = [types[i].name + " (" + types[i].ns + ")" for i in range(len(types)) if i not in covered]
    print("types:", kinds, "operations:", {k: len(v) for k, v in ops.items()})
    print("unreached by any contract set:", len(unreached))
    for u in unreached:
        print("   ", u)


if __name__ == "__main__":
    main()
