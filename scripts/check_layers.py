#!/usr/bin/env python3
"""Checks that Tarmac's folders depend one way only.

Reads the `#include "..."` lines of every production source (everything outside tests/, bench/,
fuzz/ and build folders), maps each file and each included path to its top folder (platform/<x>
and apps/<x> count as folders of their own) and fails, naming the files and lines, when:

  - the folder graph has a cycle;
  - a folder includes a folder its layer may not use (the layer table below, which mirrors the
    layer picture of docs/architecture.md);
  - a file includes another folder's detail/ headers;
  - a folder's library link list (its CMakeLists.txt) lacks a folder it includes, links one it does
    not include, or hides a dependency behind $<TARGET_NAME_IF_EXISTS:...>.

Usage: check_layers.py [--root DIR]   (exit code 0 when the tree is clean, 1 otherwise)
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
NOT_PRODUCTION = {"tests", "bench", "fuzz", "build", "docs", "deploy", "scripts", "cmake", ".git"}

# Which folders each folder may include (besides itself). "platform/*" stands for every
# platform/<x>. A new top folder must be added here.
PLATFORM = "platform/*"
SYSTEM = ["fixmath", "framework", "sdk", "update", "hotfix", "boot"]
MAY_USE = {
    PLATFORM: {PLATFORM},
    "fixmath": {PLATFORM},
    "framework": {PLATFORM, "fixmath"},
    "sdk": {PLATFORM},
    "update": {PLATFORM, "fixmath", "framework"},
    "hotfix": {PLATFORM, "fixmath", "framework", "update"},
    "boot": {PLATFORM, "fixmath", "framework", "sdk", "update", "hotfix"},
    "apps/*": {PLATFORM, *SYSTEM, "apps/*", "samples"},
    "samples": {PLATFORM, *SYSTEM, "samples"},
}

# Known violations being mended on another branch, as (file, included path). Each entry must still
# occur: a stale entry fails the check too, so the list only ever shrinks.
PENDING = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LIBRARY = re.compile(r"tarmac_library\(\s*(\w+)(.*?)\)", re.S)
LINK = re.compile(r"target_link_libraries\(\s*(\w+)(.*?)\)", re.S)
TARGET_TOKEN = re.compile(r"\btarmac_\w+")


def folder_of(path):
    """The top folder of a repository-relative path, or None outside any folder."""
    parts = path.replace("\\", "/").split("/")
    if len(parts) < 2:
        return None
    if parts[0] in ("platform", "apps"):
        return parts[0] + "/" + parts[1] if len(parts) > 2 else None
    return parts[0]


def layer_of(folder):
    if folder.startswith("platform/"):
        return PLATFORM
    if folder.startswith("apps/"):
        return "apps/*"
    return folder


def allowed(source, target):
    may = MAY_USE.get(layer_of(source))
    return may is not None and layer_of(target) in may


def production_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root).replace("\\", "/")
        top = rel.split("/")[0]
        if rel == ".":
            dirnames[:] = [d for d in dirnames if d not in NOT_PRODUCTION and not d.startswith(".")]
            continue
        if top in NOT_PRODUCTION:
            dirnames[:] = []
            continue
        for name in filenames:
            if name.endswith(SOURCE_SUFFIXES):
                yield (rel + "/" + name) if rel != "." else name


class Include:
    def __init__(self, file, line, path):
        self.file, self.line, self.path = file, line, path

    def __str__(self):
        return f'{self.file}:{self.line}: #include "{self.path}"'


def read_includes(root, rel):
    found = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if m:
                found.append(Include(rel, number, m.group(1)))
    return found


def resolve(root, include):
    """The repository-relative path an include names (paths start at the root; a path next to
    the including file is accepted too), or None when it is not one of ours."""
    if os.path.isfile(os.path.join(root, include.path)):
        return include.path
    beside = os.path.normpath(os.path.join(os.path.dirname(include.file), include.path)).replace("\\", "/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return None


def find_cycles(edges):
    """Strongly connected components with more than one folder (Tarjan), each sorted."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return result


def cycle_path(component, edges):
    """One closed walk through a component, for the message: a -> b -> ... -> a."""
    members = set(component)
    start = component[0]
    path, seen, current = [start], {start}, start
    while True:
        nexts = sorted(w for w in edges.get(current, ()) if w in members)
        back = [w for w in nexts if w == start]
        fresh = [w for w in nexts if w not in seen]
        if fresh:
            current = fresh[0]
        elif back:
            return path + [start]
        else:
            current = nexts[0]
            return path + [current]
        path.append(current)
        seen.add(current)


def library_links(root, folder):
    """(library name, linked tarmac_* targets, problems) from the folder's CMakeLists.txt, or None
    when the folder builds no library."""
    path = os.path.join(root, folder, "CMakeLists.txt")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    m = LIBRARY.search(text)
    if not m:
        return None
    name = m.group(1)
    deps_text = m.group(2).split("DEPS", 1)[1] if "DEPS" in m.group(2) else ""
    links = set(TARGET_TOKEN.findall(deps_text))
    for link in LINK.finditer(text):
        if link.group(1) == name:
            links |= set(TARGET_TOKEN.findall(link.group(2)))
    problems = []
    if "TARGET_NAME_IF_EXISTS" in text:
        problems.append(f"{folder}/CMakeLists.txt: $<TARGET_NAME_IF_EXISTS:...> hides a dependency; link it plainly")
    for guard in re.finditer(r"if\s*\(\s*(NOT\s+)?TARGET\s+(tarmac_\w+)\s*\)", text):
        if guard.group(2) != name:
            problems.append(f"{folder}/CMakeLists.txt: if(TARGET {guard.group(2)}) makes a dependency optional; "
                            "an area build pulls in what a folder links")
    return name, links, problems


def target_name(folder):
    return "tarmac_" + folder.split("/")[-1]


def executable_links(root, folder, library):
    """tarmac_* targets linked by the folder's other targets (its programs)."""
    with open(os.path.join(root, folder, "CMakeLists.txt"), encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    links = set()
    for link in LINK.finditer(text):
        if link.group(1) != library:
            links |= set(TARGET_TOKEN.findall(link.group(2)))
    return links


def check(root, pending=frozenset(PENDING)):
    problems = []
    pending_seen = set()
    program_includes = {}
    edges = {}      # folder -> set of folders
    witness = {}    # (from, to) -> first include
    library_includes = {}
    for rel in sorted(production_files(root)):
        source = folder_of(rel)
        if source is None:
            continue
        if layer_of(source) not in MAY_USE:
            problems.append(f"{rel}: folder {source} is not in the layer table of scripts/check_layers.py")
            continue
        for include in read_includes(root, rel):
            target_path = resolve(root, include)
            if target_path is None:
                continue
            target = folder_of(target_path)
            if target is None or target == source:
                continue
            if "/detail/" in "/" + target_path:
                if (rel, include.path) in pending:
                    pending_seen.add((rel, include.path))
                else:
                    problems.append(f"{include}: includes the detail/ of {target}; use its public headers")
            if not allowed(source, target):
                problems.append(f"{include}: {source} may not include {target} (layer table)")
            edges.setdefault(source, set()).add(target)
            witness.setdefault((source, target), include)
            if rel.endswith("/main.cpp") or "/tools/" in rel:
                program_includes.setdefault(source, {}).setdefault(target, include)
            else:
                library_includes.setdefault(source, set()).add(target)
    for stale in sorted(set(pending) - pending_seen):
        problems.append(f"{stale[0]}: no longer includes {stale[1]}; drop it from PENDING in scripts/check_layers.py")

    for component in find_cycles(edges):
        walk = cycle_path(component, edges)
        lines = [f"folder cycle: {' -> '.join(walk)}"]
        for a, b in zip(walk, walk[1:]):
            lines.append(f"    {witness[(a, b)]}")
        problems.append("\n".join(lines))

    folders = sorted({folder_of(rel) for rel in production_files(root)} - {None})
    for folder in folders:
        declared = library_links(root, folder)
        if declared is None:
            continue
        name, links, cmake_problems = declared
        problems += cmake_problems
        # Only folders that build a library can be linked.
        included = {target_name(f) for f in library_includes.get(folder, set())
                    if library_links(root, f) is not None}
        for missing in sorted(included - links):
            problems.append(f"{folder}/CMakeLists.txt: {name} includes {missing[len('tarmac_'):]} but does not link {missing}")
        for extra in sorted(links - included - {name}):
            problems.append(f"{folder}/CMakeLists.txt: {name} links {extra} but includes nothing of it")
        # A program (main.cpp, tools/) may use what its folder's library links, and what it links.
        reachable = links | {name} | executable_links(root, folder, name)
        for target, include in sorted(program_includes.get(folder, {}).items()):
            if library_links(root, target) is not None and target_name(target) not in reachable:
                problems.append(f"{include}: no target of {folder}/CMakeLists.txt links {target_name(target)}")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args(argv)
    problems = check(os.path.abspath(args.root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print("folders depend one way; link lists match the includes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
