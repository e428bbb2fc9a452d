#!/usr/bin/env python3
"""Finds the types a linked program defines more than one way.

Every translation unit of a program describes the classes, structs, unions and enums it uses in
its debug information. A name with linkage (not in an anonymous namespace, not local to a
function) must have one definition in the whole program; two translation units that disagree
on it (one enum with other enumerators, one class with other members or other virtual
functions) link silently and then misbehave. This reads the program's debug information with
readelf and reports each such name with the translation units behind each definition.

  odr-check.py PROGRAM            exit 1 and a report when a name has two definitions
  odr-check.py --expect A,B PROG  exit 0 only when exactly the names A and B clash (its own test)
"""

import argparse
import os
import re
import subprocess
import sys

# The attribute (as readelf names it) that ties an out-of-line definition to its declaration.
OUT_OF_LINE_OF = "DW_AT_specification"

TYPE_TAGS = {
    "DW_TAG_class_type": "class",
    "DW_TAG_structure_type": "struct",
    "DW_TAG_union_type": "union",
    "DW_TAG_enumeration_type": "enum",
}
# Scopes that give a name linkage; a type inside anything else (a function, a block) is local.
SCOPE_TAGS = {"DW_TAG_namespace"} | set(TYPE_TAGS)
KEPT_ATTRS = (
    "DW_AT_name",
    "DW_AT_byte_size",
    "DW_AT_declaration",
    "DW_AT_data_member_location",
    "DW_AT_data_bit_offset",
    "DW_AT_const_value",
    "DW_AT_vtable_elem_location",
    "DW_AT_artificial",
    OUT_OF_LINE_OF,
)

# A template over a lambda or a type of an anonymous namespace is local to its translation unit
# too: two lambdas of one function print the same name.
LOCAL_ARGUMENT = re.compile(r"<lambda|\{lambda|\(anonymous namespace\)|<unnamed")
TAG_LINE = re.compile(r"^ <(\d+)><([0-9a-f]+)>: Abbrev Number: \d+ \((DW_TAG_\w+)\)")
ATTR_LINE = re.compile(r"^\s+<[0-9a-f]+>\s+(DW_AT_\w+)\s*:\s?(.*)$")
REF = re.compile(r"<0x([0-9a-f]+)>")


FORM = re.compile(r"^\((\w+)\)\s*")
INDIRECT = re.compile(r"^\((?:indirect |indexed )?(?:line )?(?:string, )?(?:offset|index)?[^)]*\):\s*")


def attr_value(raw):
    # "(data1) 4", "(strp) (offset: 0x12): Name", "(strx1) (indexed string: 0x3): Name": the
    # form first, then for strings kept elsewhere where they are, then the value.
    raw = FORM.sub("", raw.strip(), count=1)
    raw = INDIRECT.sub("", raw, count=1)
    return raw.strip()


class Die:
    __slots__ = ("depth", "offset", "tag", "parent", "attrs", "children", "qual", "local")

    def __init__(self, depth, offset, tag, parent):
        self.depth = depth
        self.offset = offset
        self.tag = tag
        self.parent = parent
        self.attrs = {}
        self.children = []
        self.qual = None
        self.local = False


class Checker:
    def __init__(self):
        # name -> signature -> first translation unit seen with it
        self.defs = {}
        self.kinds = {}

    def signature(self, die):
        a = die.attrs
        if die.tag == "DW_TAG_enumeration_type":
            items = tuple(
                (c.attrs.get("DW_AT_name", ""), c.attrs.get("DW_AT_const_value", ""))
                for c in die.children
                if c.tag == "DW_TAG_enumerator"
            )
            return (a.get("DW_AT_byte_size", ""), items)
        members = []
        bases = []
        virtuals = []
        for c in die.children:
            ca = c.attrs
            if c.tag == "DW_TAG_member" and (
                "DW_AT_data_member_location" in ca or "DW_AT_data_bit_offset" in ca
            ):
                members.append(
                    (
                        ca.get("DW_AT_name", ""),
                        ca.get("DW_AT_data_member_location", ""),
                        ca.get("DW_AT_data_bit_offset", ""),
                    )
                )
            elif c.tag == "DW_TAG_inheritance":
                bases.append(ca.get("DW_AT_data_member_location", ""))
            elif (
                c.tag == "DW_TAG_subprogram"
                and "DW_AT_vtable_elem_location" in ca
                and "DW_AT_artificial" not in ca
            ):
                virtuals.append((ca.get("DW_AT_name", ""), ca["DW_AT_vtable_elem_location"]))
        return (a.get("DW_AT_byte_size", ""), tuple(members), tuple(bases), tuple(sorted(virtuals)))

    def record(self, die, unit):
        if die.local or die.qual is None or LOCAL_ARGUMENT.search(die.qual):
            return
        a = die.attrs
        if "DW_AT_declaration" in a or "DW_AT_byte_size" not in a:
            return
        sig = self.signature(die)
        seen = self.defs.setdefault(die.qual, {})
        if sig not in seen:
            seen[sig] = unit
        self.kinds[die.qual] = TYPE_TAGS[die.tag]

    def clashes(self):
        return {name: sigs for name, sigs in self.defs.items() if len(sigs) > 1}


def read_units(lines, checker):
    stack = []  # open DIEs by depth
    by_offset = {}  # scope DIEs of the current unit, for out-of-line definitions
    unit = "?"

    def close_to(depth):
        while stack and stack[-1].depth >= depth:
            finish(stack.pop())

    def finish(die):
        if die.tag in TYPE_TAGS:
            checker.record(die, unit)

    def qualify(die):
        parent = die.parent
        declared_at = die.attrs.get(OUT_OF_LINE_OF)
        if declared_at:
            m = REF.search(declared_at)
            target = by_offset.get(m.group(1)) if m else None
            if target is not None:
                die.local = target.local
                die.qual = target.qual
                return
        name = die.attrs.get("DW_AT_name")
        if parent is None or parent.tag == "DW_TAG_compile_unit":
            prefix, local = "", False
        elif parent.tag in SCOPE_TAGS:
            prefix, local = parent.qual, parent.local
            if prefix is None:
                local = True
        else:
            prefix, local = None, True
        if die.tag == "DW_TAG_namespace" and name is None:
            local = True
        die.local = local
        if name is None or local:
            die.qual = None if name is None else name
            return
        die.qual = prefix + "::" + name if prefix else name

    current = None
    for line in lines:
        m = TAG_LINE.match(line)
        if m:
            if current is not None:
                qualify(current)
                if current.tag in SCOPE_TAGS:
                    by_offset[current.offset] = current
                stack.append(current)
            depth = int(m.group(1))
            tag = m.group(3)
            close_to(depth)
            if tag == "DW_TAG_compile_unit":
                close_to(0)
                by_offset = {}
                unit = None
            parent = stack[-1] if stack else None
            current = Die(depth, m.group(2), tag, parent)
            # Only a type's own members make its signature; nothing else is kept.
            if parent is not None and parent.tag in TYPE_TAGS:
                parent.children.append(current)
            continue
        m = ATTR_LINE.match(line)
        if m and current is not None:
            name, raw = m.group(1), m.group(2)
            if name in KEPT_ATTRS:
                current.attrs[name] = attr_value(raw)
                if current.tag == "DW_TAG_compile_unit" and name == "DW_AT_name":
                    unit = current.attrs[name]
    if current is not None:
        qualify(current)
        stack.append(current)
    close_to(0)


def check(program):
    checker = Checker()
    keep = "|".join(KEPT_ATTRS)
    readelf = subprocess.Popen(
        ["readelf", "--debug-dump=info", "--wide", program],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )
    # grep drops the bulk of the dump (types, lines, locations) before Python sees it; in the C
    # locale, where it matches bytes, several times faster than in a UTF-8 one.
    grep = subprocess.Popen(
        ["grep", "-E", r"^ <[0-9]+><|(" + keep + r")\b"],
        env=dict(os.environ, LC_ALL="C"),
        stdin=readelf.stdout,
        stdout=subprocess.PIPE,
        text=True,
        errors="replace",
    )
    readelf.stdout.close()
    read_units(grep.stdout, checker)
    grep.wait()
    err = readelf.stderr.read().decode(errors="replace")
    if readelf.wait() != 0:
        sys.exit(f"odr-check: readelf failed on {program}: {err.strip()}")
    if not checker.defs:
        sys.exit(f"odr-check: {program} has no debug information to check")
    return checker


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--expect", default=None, help="comma-separated names that must be exactly the clashes")
    args = parser.parse_args()
    checker = check(args.program)
    clashes = checker.clashes()
    for name in sorted(clashes):
        print(f"{checker.kinds[name]} {name} is defined {len(clashes[name])} ways:")
        for sig, unit in clashes[name].items():
            print(f"    in {unit}")
    if args.expect is not None:
        wanted = set(filter(None, args.expect.split(",")))
        if set(clashes) != wanted:
            print(f"odr-check: expected clashes {sorted(wanted)}, found {sorted(clashes)}")
            return 1
        return 0
    if clashes:
        print(f"odr-check: {len(clashes)} name(s) defined more than one way in {args.program}")
        return 1
    print(f"odr-check: {len(checker.defs)} types, each defined one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
