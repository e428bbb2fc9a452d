#!/usr/bin/env python3
"""Moves the viewer's core folders under viewer/core/, gives every include of a core header its
path from the viewer's root, moves the non-dialog folders of viewer/dialogs into the core,
drops the one-line headers that forwarded to suitelists, and (with --namespace) puts the core
into `namespace viewer`.

  scripts/viewer-layout.py [--root REPO] [--dry-run] [--includes-only] [--namespace] [--no-git]

Run from the top of the repository (or give --root). Every step is safe to repeat, so the same
command is run again after merging branches that still use the old layout. Steps:
  1. git mv viewer/<d> viewer/core/<d> for each folder of VIEWER_CORE in viewer/CMakeLists.txt;
     once moved, files that turn up in an old folder (added there by a merged branch) are moved
     one by one (a file present in both places is reported and left for a hand merge);
  2. every #include "X" in the tree (*.cpp, *.h) that names a core header, by its bare name,
     by "<d>/…" (found through viewer/) or beside the including file, becomes
     #include "core/<d>/…"; a bare name that is also a header outside the core (not under
     <module>/include/<module>/), or in two core folders, is reported and left;
  3. viewer/CMakeLists.txt: VIEWER_CORE lists core/<d>, and the module exports only viewer/;
     paths "viewer/<d>/" in every CMakeLists.txt and docs/*.md become "viewer/core/<d>/", and
     docs/viewer.md's `<d>/…` become `core/<d>/…`;
  4. --namespace: the declarations of every core .h/.cpp are wrapped in `namespace viewer { }`;
     forward declarations of core types elsewhere become `namespace viewer { class X; }`;
     headers outside the core qualify core type names with `viewer::`; sources outside the core
     that include a core header get `using namespace viewer;` after their includes.
     This step is a first cut: expect a few hand fixes (friend declarations, specialisations of
     std templates, macros that paste names).
  5. folders of FOLDER_MOVES are moved (file by file where the new folder exists) and includes
     of their headers follow; headers of FORWARDERS (one include of a suitelists header) are
     removed and every include of them names the suitelists header; paths in docs/*.md and
     CMakeLists.txt follow the moves.
--includes-only does steps 2 and 5 without moving or removing files. Prints what it does; --dry-run changes nothing.
"""
import argparse
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")
SKIP_DIRS = {".git", "node_modules"}


def sh(args, root, dry):
    print("+", " ".join(args))
    if not dry:
        subprocess.run(args, cwd=root, check=True)


def core_folders(root):
    text = open(os.path.join(root, "viewer/CMakeLists.txt")).read()
    m = re.search(r"set\(VIEWER_CORE ([^)]*)\)", text)
    if not m:
        sys.exit("VIEWER_CORE not found in viewer/CMakeLists.txt")
    return [d[len("core/"):] if d.startswith("core/") else d for d in m.group(1).split()]


def tree_files(root, ext):
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for f in files:
            if f.endswith(ext):
                yield os.path.join(top, f)


def core_headers(root, folders, where):
    """rel path under <where>/<d>/ -> [d, ...]"""
    by_name = {}
    for d in folders:
        base = os.path.join(root, where, d)
        for path in tree_files(base, (".h", ".hpp")):
            rel = os.path.relpath(path, base)
            by_name.setdefault(rel, []).append(d)
    return by_name


def other_copies(root):
    """(top folder, rel path) for headers outside viewer/core that a bare include in a file of
    that top folder (module) could also mean. Headers under <module>/include/<module>/ are left
    out: they are included with the prefix."""
    seen = set()
    core = os.path.join(root, "viewer/core") + os.sep
    for path in tree_files(root, (".h", ".hpp")):
        if path.startswith(core):
            continue
        parts = os.path.relpath(path, root).split("/")
        if len(parts) > 3 and parts[1] == "include" and parts[2] == parts[0]:
            continue
        for i in range(1, len(parts)):
            seen.add((parts[0], "/".join(parts[i:])))
    return seen


def resolve(name, rel_file, path, core_set, headers, elsewhere):
    """The "core/<d>/..." form of include `name` in `rel_file`, or None to leave it."""
    if name.startswith("core/"):
        return None
    here = rel_file.split("/")
    home = None  # the core folder the including file sits in, moved or not
    if len(here) > 3 and here[:2] == ["viewer", "core"] and here[2] in core_set:
        home = here[2]
    elif len(here) > 2 and here[0] == "viewer" and here[1] in core_set:
        home = here[1]
    beside = os.path.exists(os.path.join(os.path.dirname(path), name))
    parts = name.split("/")
    rest = "/".join(parts[1:])
    # "model/CViewerModel.h", found through viewer/
    if len(parts) > 1 and parts[0] in core_set and parts[0] in headers.get(rest, ()):
        if beside and home is None:
            return None
        return "core/" + name
    owners = headers.get(name)
    if not owners:
        return None
    # beside the including file wins, as the compiler would take it
    if home in owners:
        return "core/%s/%s" % (home, name)
    if beside:
        return None
    if len(owners) > 1:
        print("  ambiguous %s in %s (in %s): left" % (name, rel_file, ", ".join(owners)))
        return None
    if (here[0], name) in elsewhere:
        print("  %s in %s is also a header of %s/: left" % (name, rel_file, here[0]))
        return None
    return "core/%s/%s" % (owners[0], name)


def rewrite_includes(root, folders, headers, dry):
    """Gives every include of a core header its path from viewer/; includes already in that
    form are left, so a second run changes nothing."""
    changed = 0
    core_set = set(folders)
    elsewhere = other_copies(root)
    for path in tree_files(root, SOURCE_EXT):
        rel_file = os.path.relpath(path, root)
        lines = open(path, encoding="utf-8", errors="surrogateescape").read().split("\n")
        out = []
        touched = False
        for line in lines:
            m = INCLUDE.match(line)
            target = resolve(m.group(2), rel_file, path, core_set, headers, elsewhere) if m else None
            if target and target != m.group(2):
                out.append(m.group(1) + target + m.group(3))
                touched = True
            else:
                out.append(line)
        if touched:
            changed += 1
            print("  includes in", rel_file)
            if not dry:
                open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(out))
    print("includes rewritten in %d files" % changed)


def rewrite_cmake_and_docs(root, folders, dry):
    cm = os.path.join(root, "viewer/CMakeLists.txt")
    text = open(cm).read()
    text = re.sub(r"set\(VIEWER_CORE ([^)]*)\)",
                  lambda m: "set(VIEWER_CORE %s)" % " ".join(d if d.startswith("core/") else "core/" + d for d in m.group(1).split()), text, count=1)
    # Includes now carry their path from viewer/: only the root is exported.
    text = text.replace("PUBLIC_INCLUDE ${core_dirs} ${CMAKE_CURRENT_SOURCE_DIR}", "PUBLIC_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}")
    if not dry:
        open(cm, "w").write(text)
    alternatives = "|".join(re.escape(d) for d in folders)
    pattern = re.compile(r"\bviewer/(%s)/" % alternatives)
    for path in list(tree_files(root, ("CMakeLists.txt", ".cmake", ".md"))):
        body = open(path, encoding="utf-8").read()
        new = pattern.sub(lambda m: "viewer/core/%s/" % m.group(1), body)
        if new != body:
            print("  paths in", os.path.relpath(path, root))
            if not dry:
                open(path, "w", encoding="utf-8").write(new)
    # The core's own doc names its folders from viewer/: `model/…` is now `core/model/…`.
    doc = os.path.join(root, "docs/viewer.md")
    if os.path.exists(doc):
        body = open(doc, encoding="utf-8").read()
        new = re.sub(r"(?<=`)(%s)/" % alternatives, r"core/\1/", body)
        if new != body:
            print("  folders in docs/viewer.md")
            if not dry:
                open(doc, "w", encoding="utf-8").write(new)
    # NO_UNITY entries of viewer/CMakeLists.txt are relative to viewer/.
    text = open(cm).read() if not dry else text
    text2 = re.sub(r"(?<![\w/])(%s)/(\S+\.cpp)" % alternatives, r"core/\1/\2", text)
    if text2 != text and not dry:
        open(cm, "w").write(text2)


TYPE_DECL = re.compile(r"^(?:class|struct|enum class|enum struct|enum|union)\s+(\w+)\b(?!\s*;)", re.M)
USING_DECL = re.compile(r"^using\s+(\w+)\s*=", re.M)


def wrap_namespace(path, dry):
    text = open(path, encoding="utf-8", errors="surrogateescape").read()
    if re.search(r"^namespace viewer\b", text, re.M):
        return
    lines = text.split("\n")
    last = -1
    for i, line in enumerate(lines):
        if line.startswith("#include") or line.startswith("#pragma once"):
            last = i
    body_start = last + 1
    while body_start < len(lines) and lines[body_start].strip() == "":
        body_start += 1
    if body_start >= len(lines):
        return
    end = len(lines)
    while end > body_start and lines[end - 1].strip() == "":
        end -= 1
    new = lines[:body_start] + ["namespace viewer {", ""] + lines[body_start:end] + ["", "} // namespace viewer", ""]
    if not dry:
        open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(new))


def add_namespace(root, dry):
    core = os.path.join(root, "viewer/core")
    names = set()
    for path in tree_files(core, (".h",)):
        text = open(path, encoding="utf-8", errors="surrogateescape").read()
        names.update(TYPE_DECL.findall(text))
        names.update(USING_DECL.findall(text))
    names = {n for n in names if len(n) > 2}
    print("core type names:", len(names))
    for path in tree_files(core, SOURCE_EXT):
        if os.path.basename(path) == "main.cpp":
            continue
        wrap_namespace(path, dry)
    fwd = re.compile(r"^(class|struct)\s+(%s)\s*;\s*$" % "|".join(sorted(names)), re.M) if names else None
    use = re.compile(r"(?<![\w:.>])\b(%s)\b" % "|".join(sorted(names))) if names else None
    for path in tree_files(root, SOURCE_EXT):
        if path.startswith(core + os.sep) or not names:
            continue
        text = open(path, encoding="utf-8", errors="surrogateescape").read()
        if '"core/' not in text and not fwd.search(text):
            continue
        new = fwd.sub(lambda m: "namespace viewer { %s %s; }" % (m.group(1), m.group(2)), text)
        if path.endswith(".h"):
            out = []
            for line in new.split("\n"):
                if line.lstrip().startswith(("#", "//", "namespace viewer {")):
                    out.append(line)
                else:
                    out.append(use.sub(r"viewer::\1", line))
            new = "\n".join(out)
        elif "using namespace viewer;" not in new:
            lines = new.split("\n")
            last = max((i for i, l in enumerate(lines) if l.startswith("#include")), default=-1)
            lines.insert(last + 1, "\nusing namespace viewer;")
            new = "\n".join(lines)
        if new != text:
            if not dry:
                open(path, "w", encoding="utf-8", errors="surrogateescape").write(new)


def git_tracked(root):
    try:
        out = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True, capture_output=True).stdout
        return set(out.decode("utf-8", "surrogateescape").split("\0")) - {""}
    except (subprocess.CalledProcessError, FileNotFoundError):
        return None


def move_folders(root, folders, dry, no_git):
    """Moves viewer/<d> (or whatever files are left in it, e.g. added there by a merged branch)
    to viewer/core/<d>. Safe to repeat: a folder already moved is left as it is."""
    tracked = None if no_git else git_tracked(root)
    for d in folders:
        move_tree(root, "viewer/" + d, "viewer/core/" + d, tracked, dry, no_git)


# Folders that were not where they belong: (old, new), paths from the top of the repository.
# A folder whose new place exists already is merged into it file by file.
FOLDER_MOVES = [
    ("viewer/dialogs/net", "viewer/core/net"),
    ("viewer/dialogs/util", "viewer/core/util"),
    ("viewer/dialogs/formats", "viewer/core/formats"),
    ("viewer/dialogs/menus", "viewer/core/menus"),
    ("viewer/core/controls", "viewer/core/control"),
]

# One-line headers of the viewer that only included a suitelists header.
FORWARDERS = {
    "viewer/thumbs/views/CFolderView.h": "suitelists/CFolderView.h",
    "viewer/thumbs/views/ListRequests.h": "suitelists/ListRequests.h",
    "viewer/thumbs/lists/CListRenameEdit.h": "suitelists/CListRenameEdit.h",
    "viewer/thumbs/cells/CCellSnapshotCache.h": "suitelists/CCellSnapshotCache.h",
    "viewer/thumbs/cells/CFolderThumbViews.h": "suitelists/CFolderThumbViews.h",
    "viewer/thumbs/cells/CThumbView.h": "suitelists/CThumbView.h",
    "viewer/thumbs/cells/CThumbImageCache.h": "suitelists/CThumbImageCache.h",
    "viewer/thumbs/cells/CThumbShadowDrawer.h": "suitelists/CThumbShadowDrawer.h",
    "viewer/thumbs/cells/ThumbCellServices.h": "suitelists/ThumbCellServices.h",
    "viewer/thumbs/cells/CBaseNameView.h": "suitelists/CBaseNameView.h",
    "viewer/thumbs/cells/CScaledThumbCache.h": "suitelists/CScaledThumbCache.h",
    "viewer/core/model/ContentPath.h": "suitelists/ContentPath.h",
    "viewer/core/cache/CZPCacheManager.h": "suitelists/CZPCacheManager.h",
    "viewer/core/controls/CThumbCellButton.h": "suitelists/CThumbCellButton.h",
    "viewer/core/files/CShellFileOp.h": "suitelists/CShellFileOp.h",
    "viewer/core/files/CZPClipboardUtil.h": "suitelists/CZPClipboardUtil.h",
    "viewer/core/loaders/BitmapLoaders.h": "suitelists/BitmapLoaders.h",
    "viewer/core/loaders/ILoadBitmap.h": "suitelists/ILoadBitmap.h",
    "viewer/core/loaders/CTifFolder.h": "suitelists/CTifFolder.h",
}


def is_forwarder(path, target):
    """True while the file still holds nothing but its one include of `target`."""
    lines = [l.strip() for l in open(path, encoding="utf-8", errors="surrogateescape")]
    code = [l for l in lines if l and not l.startswith("//") and l != "#pragma once"]
    return code == ['#include "%s"' % target]


def remove_forwarders(root, dry, no_git):
    tracked = None if no_git else git_tracked(root)
    for rel, target in sorted(FORWARDERS.items()):
        path = os.path.join(root, rel)
        if not os.path.exists(path):
            continue
        if not is_forwarder(path, target):
            print("  %s is no longer a forwarding header: left" % rel)
            continue
        if no_git or tracked is None or rel not in tracked:
            print("+ rm", rel)
            if not dry:
                os.remove(path)
        else:
            sh(["git", "rm", "-q", rel], root, dry)
        if not dry:
            top = os.path.dirname(path)
            while top != root and os.path.isdir(top) and not os.listdir(top):
                os.rmdir(top)
                top = os.path.dirname(top)


def move_tree(root, old_rel, new_rel, tracked, dry, no_git):
    old = os.path.join(root, old_rel)
    new = os.path.join(root, new_rel)
    if not os.path.isdir(old):
        return
    if not os.path.exists(new):
        if not dry:
            os.makedirs(os.path.dirname(new), exist_ok=True)
        if no_git:
            print("+ mv %s %s" % (old_rel, new_rel))
            if not dry:
                os.rename(old, new)
        else:
            sh(["git", "mv", old_rel, new_rel], root, dry)
        return
    for top, dirs, files in os.walk(old):
        dirs[:] = [x for x in dirs if x not in SKIP_DIRS]
        for f in files:
            src = os.path.relpath(os.path.join(top, f), root)
            dst = new_rel + src[len(old_rel):]
            if os.path.exists(os.path.join(root, dst)):
                print("  both %s and %s exist: left for a hand merge" % (src, dst))
                continue
            if not dry:
                os.makedirs(os.path.dirname(os.path.join(root, dst)), exist_ok=True)
            if no_git or tracked is None or src not in tracked:
                print("+ mv %s %s" % (src, dst))
                if not dry:
                    os.rename(os.path.join(root, src), os.path.join(root, dst))
            else:
                sh(["git", "mv", src, dst], root, dry)
    if not dry:
        for top, dirs, files in os.walk(old, topdown=False):
            if not os.listdir(top):
                os.rmdir(top)


def move_other_folders(root, dry, no_git):
    tracked = None if no_git else git_tracked(root)
    for old_rel, new_rel in FOLDER_MOVES:
        move_tree(root, old_rel, new_rel, tracked, dry, no_git)


def follow_moves(name, rel_file, path, root):
    """The new spelling of include `name` in `rel_file` after FOLDER_MOVES and FORWARDERS, or
    None to leave it. Viewer headers are included by their path from viewer/ or beside the
    including file; a header beside the including file (or of its own module) wins."""
    here = os.path.dirname(rel_file)
    beside = os.path.normpath(os.path.join(here, name))
    top = rel_file.split("/")[0]
    if os.path.exists(os.path.join(root, beside)) and beside not in FORWARDERS:
        return None
    if top != "viewer" and os.path.exists(os.path.join(root, top, name)):
        return None
    cands = [beside, os.path.normpath("viewer/" + name), os.path.normpath("viewer/core/" + name)]
    if "/" not in name and top in ("viewer", "bench"):
        # A bare name of the old layout, where the core's folders were all include folders.
        old = [k for k in FORWARDERS if k.startswith("viewer/core/") and os.path.basename(k) == name]
        if len(old) == 1:
            cands.append(old[0])
    for cand in cands:
        if cand in FORWARDERS:
            return FORWARDERS[cand]
        for old_rel, new_rel in FOLDER_MOVES:
            if cand.startswith(old_rel + "/"):
                moved = new_rel + cand[len(old_rel):]
                if os.path.exists(os.path.join(root, moved)) and not os.path.exists(os.path.join(root, cand)):
                    return os.path.relpath(moved, "viewer")
    return None


def rewrite_moved_includes(root, dry):
    changed = 0
    for path in tree_files(root, SOURCE_EXT):
        rel_file = os.path.relpath(path, root)
        text = open(path, encoding="utf-8", errors="surrogateescape").read()
        if "#" not in text:
            continue
        lines = text.split("\n")
        touched = False
        for i, line in enumerate(lines):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = follow_moves(m.group(2), rel_file, path, root)
            if target and target != m.group(2):
                lines[i] = m.group(1) + target + m.group(3)
                touched = True
        if touched:
            changed += 1
            print("  includes in", rel_file)
            if not dry:
                open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(lines))
    print("includes of moved or forwarding headers rewritten in %d files" % changed)


def rewrite_moved_paths(root, dry):
    """Paths in docs and CMake files: viewer/dialogs/net/ -> viewer/core/net/, and the same
    from viewer/ in backticks (`dialogs/net/...` -> `core/net/...`)."""
    subs = []
    for old_rel, new_rel in FOLDER_MOVES:
        subs.append((re.compile(r"(?<![\w/])%s/" % re.escape(old_rel)), new_rel + "/"))
        subs.append((re.compile(r"(?<=`)%s/" % re.escape(old_rel[len("viewer/"):])), new_rel[len("viewer/"):] + "/"))
    for path in list(tree_files(root, ("CMakeLists.txt", ".cmake", ".md"))):
        body = open(path, encoding="utf-8").read()
        new = body
        for pattern, repl in subs:
            new = pattern.sub(repl, new)
        if new != body:
            print("  paths in", os.path.relpath(path, root))
            if not dry:
                open(path, "w", encoding="utf-8").write(new)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=".")
    ap.add_argument("--dry-run", action="store_true")
    ap.add_argument("--namespace", action="store_true")
    ap.add_argument("--includes-only", action="store_true",
                    help="only rewrite old-style includes of core headers (the tree is already moved)")
    ap.add_argument("--no-git", action="store_true", help="move with os.rename (a scratch copy without .git)")
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    folders = core_folders(root)
    if not a.includes_only:
        move_folders(root, folders, a.dry_run, a.no_git)
    moved = all(os.path.isdir(os.path.join(root, "viewer/core", d)) for d in folders)
    headers = core_headers(root, folders, "viewer/core" if moved else "viewer")
    print("core folders:", " ".join(folders), "- headers:", len(headers))
    rewrite_includes(root, folders, headers, a.dry_run)
    if not a.includes_only:
        rewrite_cmake_and_docs(root, folders, a.dry_run)
        remove_forwarders(root, a.dry_run, a.no_git)
        move_other_folders(root, a.dry_run, a.no_git)
        rewrite_moved_paths(root, a.dry_run)
    rewrite_moved_includes(root, a.dry_run)
    if a.namespace:
        add_namespace(root, a.dry_run)
    print("done; configure and build everything, then run the tests")


if __name__ == "__main__":
    main()
