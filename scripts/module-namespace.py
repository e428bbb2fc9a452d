#!/usr/bin/env python3
"""Puts a module's declarations into its namespace, and lets its users name them.

  scripts/module-namespace.py --dir cloud/api --ns cloud --include-prefix api/ [--root REPO] [--dry-run]
  scripts/module-namespace.py --dir skin --ns skin --resolve-includes

--include-prefix may be given more than once. With --resolve-includes, an include also names the
module when the path is a file of the module (`buttons/CImageButton.h` for skin/buttons/...) and
not one of the including file's own module. --keep-namespace NAME (repeatable) leaves the
module's blocks of a sibling namespace (`slideshow`, or `glimmora` for `glimmora::detail`) as
they are, and a file whose code all sits in them; other named namespaces of the module's files
nest in the module's.

Safe to repeat (a file that already opens `namespace <ns> {` at its top level is left), so the
same command is run again after merging branches that added files. Steps:
  1. every .h/.cpp under --dir (its tests/ aside) gets `namespace <ns> {` after its preamble
     (comments, preprocessor lines, `namespace X { class Y; }` declarations of other
     namespaces, namespace aliases) and `} // namespace <ns>` at its end;
  2. every .cpp that includes a header of the module (by --include-prefix) outside the module,
     and every test source of the module, gets `using namespace <ns>;` after its includes;
  3. forward declarations `class X;` of the module's types in other files become
     `namespace <ns> { class X; }`.
A file it cannot wrap safely (an #include after code, an include guard, a specialisation in
namespace std) and every header outside the module that includes the module are printed for a
hand edit.

--global-only is for a module written in its namespaces from the start, whose short names
(`XamlUi::Image`, `upgrader::kNoUpdateInfo`) other libraries and classes use too: it moves only
what still sits in the global namespace, the global stretches of files that open the namespace
already included, and looks in other files for those moved names alone. Headers and sources
outside the module name them qualified (as the module's users name the rest of it); a test
source or an entry point of the module gets the using only when it names one of them. A name
moved by an earlier run is not known to a later one: the build shows a new bare use of it.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")
SKIP_DIRS = {".git", "node_modules"}
TYPE_DECL = re.compile(r"^(?:template\s*<[^;{]*?>\s*)?(?:class|struct|enum class|enum struct|enum|union)\s+(\w+)\b(?!\s*;)", re.M)
# Aliases name a type as well: `using BitmapPtr = ...;`, `typedef ... Name;`.
ALIAS_DECL = re.compile(r"^(?:(?:template\s*<[^;{]*?>\s*)?using\s+(\w+)\s*=|typedef\s[^;{]*?\b(\w+)\s*;)", re.M)
# Constants at namespace scope: `constexpr int64_t kThumbCacheSizeLimit = ...;`.
CONST_DECL = re.compile(r"^(?:inline\s+)?(?:static\s+)?(?:constexpr|const|extern)\s[^=;(){}]*?\b(\w+)\s*(?:\[[^\]]*\]\s*)?(?:=|\{|;)", re.M)
FOREIGN_FWD = re.compile(r"^namespace\s+[\w:]+\s*\{(\s*(class|struct|enum class|enum)\s+\w+(\s*:\s*\w+)?\s*;)*\s*\}\s*(//.*)?$")
ALIAS = re.compile(r"^namespace\s+\w+\s*=.*;\s*$")


def tree_files(root, ext):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for f in sorted(files):
            if f.endswith(ext):
                yield os.path.join(top, f)


def read(path):
    return open(path, encoding="utf-8", errors="surrogateescape").read()


def write(path, text, dry):
    if not dry:
        open(path, "w", encoding="utf-8", errors="surrogateescape").write(text)


def opens_namespace(text, ns):
    return re.search(r"^namespace %s(\s*\{|::)" % re.escape(ns), text, re.M) is not None


FUNC_DECL = re.compile(r"^(?!return\b|using\b|typedef\b|#)[A-Za-z_][\w:<>,*& ]*?[\s*&>](\w+)\s*\(", re.M)
FWD_LINE = re.compile(r"^(class|struct|enum class|enum)\s+\w+(\s*:\s*\w+)?\s*;\s*(//.*)?$")


def foreign_block_end(lines, i):
    """The last line of a `namespace X {` block at i that holds only forward declarations
    (of another library's types), or None."""
    if not re.match(r"^namespace\s+[\w:]+\s*\{\s*$", lines[i].strip()):
        return None
    j = i + 1
    while j < len(lines):
        s = lines[j].strip()
        if s.startswith("}"):
            return j if j > i + 1 else None
        if s and not s.startswith("//") and not FWD_LINE.match(s):
            return None
        j += 1
    return None


STRINGS = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def named_blocks(lines, keep=()):
    """(first, last) line numbers of the top-level `namespace X {` blocks of the kept names
    (the first part of a nested name counts), and whether code sits outside them."""
    depth = 0
    blocks = []
    opened = None
    outside = False
    in_comment = False
    for n, line in enumerate(lines):
        s = line.strip()
        if in_comment:
            if "*/" not in s:
                continue
            s = s.split("*/", 1)[1].strip()
            in_comment = False
        if s.startswith("#"):
            continue
        s = STRINGS.sub('""', s.split("//", 1)[0])
        while "/*" in s:
            head, _, tail = s.partition("/*")
            if "*/" in tail:
                s = head + tail.split("*/", 1)[1]
            else:
                s, in_comment = head, True
        s = s.strip()
        if not s:
            continue
        if opened is None and depth == 0:
            m = re.match(r"namespace\s+(\w+)[\w:]*\s*\{", s)
            if m is not None and m.group(1) not in keep:
                m = None
                outside = True
            if m is None:
                if not ALIAS.match(s) and not s.startswith("using namespace"):
                    outside = True
            else:
                opened = n
                depth = 1
                s = s[m.end():]
        for ch in s:
            if ch == "{":
                depth += 1
            elif ch == "}":
                depth -= 1
                if opened is not None and depth == 0:
                    blocks.append((opened, n))
                    opened = None
    return blocks, outside


def global_code(text, keep):
    """Whether code sits outside the kept namespaces."""
    return named_blocks(text.split("\n"), keep)[1]


ENTRY = re.compile(r"^(?:int|INT|int\s+WINAPI|int\s+APIENTRY)\s+(?:main|wmain|wWinMain|WinMain)\s*\(", re.M)


def wrap(path, rel, ns, dry, keep=(), global_only=False):
    """Wraps the file's body in the namespace; False (with a reason printed) when it cannot,
    "using" for a source that must stay global and use the namespace instead. With global_only,
    a file that opens the namespace has its global stretches wrapped too."""
    text = read(path)
    if opens_namespace(text, ns):
        if not global_only or not global_code(text, tuple(keep) + (ns,)):
            return True
        keep = tuple(keep) + (ns,)
    if keep and not global_code(text, keep):
        return True  # its code has a namespace of its own already
    lines = text.split("\n")
    i = 0
    in_comment = False
    start = None
    while i < len(lines):
        s = lines[i].strip()
        if in_comment:
            if "*/" in s:
                in_comment = False
        elif s.startswith("/*"):
            in_comment = "*/" not in s
        elif s == "" or s.startswith("//") or ALIAS.match(s) or FOREIGN_FWD.match(s):
            pass
        elif s.startswith("#"):
            while lines[i].rstrip().endswith("\\") and i + 1 < len(lines):
                i += 1
        elif foreign_block_end(lines, i) is not None:
            i = foreign_block_end(lines, i)
        else:
            start = i
            break
        i += 1
    if start is None:
        return True  # nothing to wrap
    # Comments right above the body belong to it.
    while start > 0 and lines[start - 1].strip().startswith("//"):
        start -= 1
    body = "\n".join(lines[start:])
    if keep:
        # What sits in the kept namespaces is theirs: only the rest is this file's body.
        outside = list(lines)
        for first, last in named_blocks(lines, keep)[0]:
            outside[first:last + 1] = [""] * (last + 1 - first)
        body = "\n".join(outside[start:])
    if re.search(r"^\s*#\s*include", body, re.M):
        print("  %s: #include after code: left for a hand edit" % rel)
        return False
    if re.search(r"^\s*#\s*ifndef\s+\w+_H\w*\s*$", "\n".join(lines[:start]), re.M):
        print("  %s: include guard: left for a hand edit" % rel)
        return False
    if ENTRY.search(body):
        print("  %s: a program's entry point stays global%s" % (rel, "" if global_only else ": given a using"))
        return "using"
    if re.search(r"\bnamespace std\b|template\s*<>\s*struct\s+std::|extern \"C\"", body):
        print("  %s: declares into std or C: left for a hand edit" % rel)
        return False
    end = len(lines)
    while end > start and lines[end - 1].strip() == "":
        end -= 1
    out = lines[:start] + ["namespace %s {" % ns, ""] + lines[start:end] + ["", "} // namespace %s" % ns, ""]
    if keep:
        out = wrap_around_blocks(lines, start, end, ns, keep)
        if "\n".join(out) == text:
            return True  # what sits outside the namespaces is no code of its own
    print("  wrapped", rel)
    write(path, "\n".join(out), dry)
    return True


class AllBut:
    def __init__(self, ns):
        self.ns = ns

    def __contains__(self, name):
        return name != self.ns


def own_names_text(text, ns):
    """The lines at the module namespace's own level (or the file's, unwrapped): what is
    declared in other namespaces, nested ones included, is not directly the namespace's."""
    lines = text.split("\n")
    for first, last in named_blocks(lines, AllBut(ns))[0]:
        lines[first:last + 1] = [""] * (last + 1 - first)
    out = []
    depth = 0
    own = [0]  # brace depths whose declarations are the namespace's
    in_comment = False
    for line in lines:
        s = line.strip()
        if in_comment:
            in_comment = "*/" not in s
            out.append("")
            continue
        if s.startswith("/*") and "*/" not in s:
            in_comment = True
        out.append(line if depth in own else "")
        if s.startswith("#"):
            continue
        code = STRINGS.sub('""', s.split("//", 1)[0])
        if ns is not None and re.match(r"namespace\s+%s\s*\{" % re.escape(ns), code):
            own.append(depth + 1)
        for ch in code:
            if ch == "{":
                depth += 1
            elif ch == "}":
                depth -= 1
                while len(own) > 1 and own[-1] > depth:
                    own.pop()
    return "\n".join(out)


def global_names_text(text):
    """The lines at the file's global level, outside every namespace."""
    return own_names_text(text, None)


def wrap_around_blocks(lines, start, end, ns, keep):
    """Wraps the runs of code between the file's own named namespaces, leaving those as they are
    (with the comments right above them)."""
    blocks = [(f, l) for f, l in named_blocks(lines, keep)[0] if f >= start]
    out = lines[:start]
    i = start
    for first, last in blocks + [(end, end - 1)]:
        top = first
        while top > i and lines[top - 1].strip().startswith("//"):
            top -= 1
        run = lines[i:top]
        code = [l for l in run if l.strip() and not l.strip().startswith("//")]
        if code:
            while run and run[-1].strip() == "":
                run = run[:-1]
            lead = 0
            while run[lead].strip() == "":
                lead += 1
            out += run[:lead] + ["namespace %s {" % ns, ""] + run[lead:] + ["", "} // namespace %s" % ns, ""]
        else:
            out += run
        out += lines[top:last + 1]
        i = last + 1
    return out if out and out[-1] == "" else out + [""]


def lift_foreign(path, rel, ns, defined, dry):
    """Forward declarations of types the module does not define (`struct sqlite3;`,
    `class CArkLib;`) name global types: they go out of the module's namespace, above its
    opening when they follow it, else in a block of their own closing and reopening it."""
    text = read(path)
    lines = text.split("\n")
    opener = "namespace %s {" % ns
    out = []
    inside = False
    nested = 0  # depth of named namespaces opened inside the module's: their names are theirs
    for n, line in enumerate(lines):
        if line == opener:
            inside = True
        elif line == "} // namespace %s" % ns:
            inside = False
        elif inside and re.match(r"^namespace \w+ \{$", line):
            nested += 1
        elif inside and nested and re.match(r"^\} // namespace \w+$", line):
            nested -= 1
        m = FWD_LINE.match(line)
        name = re.match(r"(?:class|struct|enum class|enum)\s+(\w+)", line) if m else None
        if not inside or nested or name is None or name.group(1) in defined:
            out.append(line)
            continue
        # Right after the opening (blank lines, comments and other such lines between)?
        k = len(out) - 1
        while k >= 0 and (out[k].strip() == "" or out[k].lstrip().startswith("//") or FWD_LINE.match(out[k])):
            k -= 1
        if k >= 0 and out[k] == opener:
            out.insert(k, line)
        else:
            out += ["} // namespace %s" % ns, line, opener]
    new = "\n".join(out)
    if new != text:
        new = re.sub(r"(\n(?:class|struct|enum class|enum) \w+;)\n(%s\n)\n\n" % re.escape(opener), r"\1\n\n\2\n", new)
        print("  foreign forward declarations out of the namespace in", rel)
        write(path, new, dry)


def lift_to_global(text, ns):
    """`namespace <ns> { class X; }` lines written inside another namespace's block (a module
    wrapped before this one) would nest: they go above that block's opening, or in a gap
    closing and reopening it."""
    lines = text.split("\n")
    mark = re.compile(r"^namespace %s \{ (class|struct) \w+; \}$" % re.escape(ns))
    for first, last in reversed(named_blocks(lines, AllBut(ns))[0]):
        m = re.match(r"namespace\s+([\w:]+)\s*\{\s*$", lines[first])
        if m is None:
            continue
        for n in range(last - 1, first, -1):
            if not mark.match(lines[n]):
                continue
            line = lines.pop(n)
            between = lines[first + 1:n]
            if all(l.strip() == "" or l.lstrip().startswith("//") or FWD_LINE.match(l) or FOREIGN_FWD.match(l)
                   for l in between):
                lines.insert(first, line)
                first += 1
                if lines[first + 1:first + 3] == ["", ""]:  # keep one blank line around the opening
                    del lines[first + 1]
                    lines.insert(first, "")
                    first += 1
            else:
                lines[n:n] = ["} // namespace %s" % m.group(1), line, lines[first]]
    return "\n".join(lines)


def add_using(path, rel, ns, dry):
    text = read(path)
    if re.search(r"^using namespace %s;" % re.escape(ns), text, re.M) or opens_namespace(text, ns):
        return
    lines = text.split("\n")
    # After the includes ahead of the code: a source that includes more further down uses the
    # names above that too.
    code = next((i for i, l in enumerate(lines) if l.strip() and not l.lstrip().startswith(("#", "//", "/*", "*"))),
                len(lines))
    last = max((i for i, l in enumerate(lines[:code]) if INCLUDE.match(l) or l.startswith("#include <")), default=-1)
    if last < 0:
        return
    lines[last + 1:last + 1] = ["", "using namespace %s;" % ns]
    print("  using in", rel)
    write(path, "\n".join(lines), dry)


LITERAL_OR_COMMENT = re.compile(r'("(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*$)')


def sub_code(pattern, repl, line):
    """pattern.sub on the code of a line: string and character literals and a trailing comment
    are left as they are."""
    parts = LITERAL_OR_COMMENT.split(line)
    return "".join(pattern.sub(repl, p) if i % 2 == 0 else p for i, p in enumerate(parts))


def names_bare(text, names):
    """Whether the code of the text names one of the names unqualified."""
    if not names:
        return False
    bare = re.compile(r"(?<![\w:.>])\b(%s)\b" % "|".join(sorted(names)))
    return any(bare.search(LITERAL_OR_COMMENT.sub('""', l)) for l in text.split("\n")
               if not l.lstrip().startswith(("#", "//", "*", "/*")))


def qualify(path, rel, ns, names, dry):
    """In a header outside the module: the module's type names, written bare, get `ns::`.
    Lines of preprocessor directives, comments and the namespace's own declarations, literals
    and trailing comments are left."""
    text = read(path)
    used = sorted(n for n in names if re.search(r"\b%s\b" % n, text))
    if not used:
        return
    bare = re.compile(r"(?<![\w:.>])(?<!using )\b(%s)\b" % "|".join(used))
    out = []
    for line in text.split("\n"):
        s = line.lstrip()
        if s.startswith(("#", "//", "*", "/*", "namespace %s " % ns)):
            out.append(line)
        else:
            out.append(sub_code(bare, r"%s::\1" % ns, line))
    new = "\n".join(out)
    if new != text:
        print("  qualified in", rel)
        write(path, new, dry)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=".")
    ap.add_argument("--dir", required=True, help="the module's folder, from the root")
    ap.add_argument("--ns", required=True)
    ap.add_argument("--include-prefix", action="append", default=[],
                    help='how users include it, e.g. "api/" (repeatable)')
    ap.add_argument("--resolve-includes", action="store_true",
                    help="an include that is a path under the module's folder names it too")
    ap.add_argument("--keep-namespace", action="append", default=[],
                    help="a sibling namespace of the module to leave as it is (repeatable)")
    ap.add_argument("--global-only", action="store_true",
                    help="the module sits in its namespaces already: move and look for only what is still global")
    ap.add_argument("--dry-run", action="store_true")
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    mod = os.path.join(root, a.dir)
    if not os.path.isdir(mod):
        sys.exit("no folder " + a.dir)
    if not a.include_prefix and not a.resolve_includes:
        sys.exit("give --include-prefix or --resolve-includes")
    tests = os.path.join(mod, "tests") + os.sep
    prefixes = tuple(a.include_prefix)

    def own_file(user, inc):
        """Whether the user's module has the included path itself (its folder or include/)."""
        top = os.path.relpath(user, root).split(os.sep)[0]
        base = os.path.join(root, top)
        return (os.path.isfile(os.path.join(base, inc)) or os.path.isfile(os.path.join(base, "include", inc))
                or os.path.isfile(os.path.join(os.path.dirname(user), inc)))

    def names_module(user, inc):
        if prefixes and inc.startswith(prefixes):
            return True
        if not a.resolve_includes:
            return False
        if not (os.path.isfile(os.path.join(mod, inc)) or os.path.isfile(os.path.join(mod, "include", inc))):
            return False
        return user.startswith(mod + os.sep) or not own_file(user, inc)

    def entry_uses_module(user, text):
        # An entry point of the module that includes none of its files has nothing to use.
        for l in text.split("\n"):
            m = INCLUDE.match(l)
            if m and (names_module(user, m.group(1)) or os.path.isfile(os.path.join(os.path.dirname(user), m.group(1)))
                      or os.path.isfile(os.path.join(mod, m.group(1)))):
                return True
        return False

    def includes_module(user, text):
        return any(INCLUDE.match(l) and names_module(user, INCLUDE.match(l).group(1)) for l in text.split("\n"))
    names = set()
    consts = set()  # qualified in headers that use the module, but not a reason to look at one
    functions = set()
    left = 0
    entries = []  # sources of the module that stay global
    types = set()  # every type of the module, moved or not
    for path in tree_files(mod, SOURCE_EXT):
        rel = os.path.relpath(path, root)
        if path.startswith(tests):
            continue
        if path.endswith((".h", ".hpp")):
            text = own_names_text(read(path), a.ns)
            types.update(TYPE_DECL.findall(text))
            if a.global_only:
                text = global_names_text(read(path))
            names.update(TYPE_DECL.findall(text))
            names.update(n for pair in ALIAS_DECL.findall(text) for n in pair if n)
            consts.update(CONST_DECL.findall(text))
            functions.update(FUNC_DECL.findall(text))
        done_ = wrap(path, rel, a.ns, a.dry_run, tuple(a.keep_namespace), a.global_only)
        if done_ == "using":
            entries.append(path)
        elif not done_:
            left += 1
    defined = names | types
    for path in tree_files(mod, SOURCE_EXT):
        if not path.startswith(tests) and path.endswith((".cpp", ".cc")):
            defined.update(TYPE_DECL.findall(own_names_text(read(path), a.ns)))
    for path in tree_files(mod, (".h", ".hpp")):
        if not path.startswith(tests):
            lift_foreign(path, os.path.relpath(path, root), a.ns, defined, a.dry_run)
    fwd = re.compile(r"^(class|struct)\s+(%s)\s*;[ \t]*$" % "|".join(sorted(names)), re.M) if names else None
    sources = []
    headers = []
    handed = set()  # module types that headers outside the module name
    # Without a name, the pattern would take every `::X` for one.
    globals_ = re.compile(r"(?<![\w:>])::(%s)\b" % "|".join(sorted(names | functions))) if names | functions else None
    for path in tree_files(root, SOURCE_EXT):
        rel = os.path.relpath(path, root)
        text = read(path)
        # `::Name` meant the global name; it is the namespace's now.
        new = text if globals_ is None else "\n".join(
            l if l.lstrip().startswith("#") else globals_.sub(r"%s::\1" % a.ns, l) for l in text.split("\n"))
        if new != text:
            print("  global names in", rel)
            write(path, new, a.dry_run)
            text = new
        if path.startswith(mod + os.sep) and not path.startswith(tests) and path not in entries:
            continue
        if fwd is not None:
            new = fwd.sub(lambda m: "namespace %s { %s %s; }" % (a.ns, m.group(1), m.group(2)), text)
            new = lift_to_global(new, a.ns)
            if new != text:
                print("  forward declarations in", rel)
                write(path, new, a.dry_run)
                text = new
        if path.endswith((".cpp", ".cc")):
            sources.append((path, rel))
            continue
        headers.append((path, rel))
    # Headers that include the module or name a type another header hands on; repeated until
    # no header is added (a header hands on what it names).
    done = set()

    def includes_done(text):
        """Whether the text includes one of the headers found so far (by the end of its path)."""
        incs = [m.group(1) for m in map(INCLUDE.match, text.split("\n")) if m]
        return any(h == inc or h.endswith("/" + inc) for inc in incs for h in done)
    while True:
        bare = re.compile(r"(?<![\w:])\b(%s)\b" % "|".join(sorted(handed))) if handed else None
        added = False
        for path, rel in headers:
            if rel in done:
                continue
            text = read(path)
            uses = includes_module(path, text)
            code = "\n".join(l for l in text.split("\n") if not l.lstrip().startswith(("//", "#")))
            # A moved function is not handed on by name: a header including a user of it hands it on.
            through = a.global_only and includes_done(text)
            if uses or through or "namespace %s { " % a.ns in text or (bare is not None and bare.search(code)):
                done.add(rel)
                added = True
                qualify(path, rel, a.ns, names | consts | (functions if a.global_only else set()), a.dry_run)
                after = read(path)
                handed.update(n for n in names if re.search(r"\b%s::%s\b" % (a.ns, n), after))
        if not added:
            break
    # Sources that include the module, or name a type a header of theirs hands on.
    bare = re.compile(r"(?<![\w:])\b(%s)\b" % "|".join(sorted(handed))) if handed else None
    for path, rel in sources:
        text = read(path)
        uses = includes_module(path, text)
        code = "\n".join(l for l in text.split("\n") if not l.lstrip().startswith(("//", "#")))
        through = a.global_only and includes_done(text)
        if not (uses or through or (path in entries and entry_uses_module(path, text)) or (bare is not None and bare.search(code))):
            continue
        if not a.global_only:
            add_using(path, rel, a.ns, a.dry_run)
        elif path.startswith(tests) or path in entries:
            if names_bare(text, names | consts | functions):
                add_using(path, rel, a.ns, a.dry_run)
        else:
            qualify(path, rel, a.ns, names | consts | functions, a.dry_run)
    print("done (%d files of the module left for a hand edit)" % left)


if __name__ == "__main__":
    main()
