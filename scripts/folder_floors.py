#!/usr/bin/env python3
"""The folders of the station's source and what they include, checked.

Each folder under src/ (a feature's ui/ folder is a folder of its own) is a node; a quoted
#include of a file in another folder is an arrow. The check fails, naming the files and lines,
when
  - the arrows make a cycle: some folder reaches itself again;
  - common/ (or common/ui/) includes anything of another folder: it is the ground floor;
  - a folder that is not a ui/ folder includes a window (a ui/ folder's file): records and
    rules never need one. app/ puts the program together and may include anything;
  - the station includes lims-sim's code (sim/), or logtext/, the library under both
    programs, includes anything of either.
With --floors it prints each folder's floor: 1 for a folder that includes nothing of another,
else one above the highest folder it includes.

    scripts/folder_floors.py [--floors] [SRC]     (SRC: the src/ folder; default ../src)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def quoted_includes(top):
    """(folder, file path, line number, included path) of every quoted #include below top."""
    for root, _dirs, files in os.walk(top):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        yield root, path, number, m.group(1)


def read_arrows(src):
    """{folder: {other folder: [(file, line number, included path)]}}"""
    arrows = {}
    for root, _dirs, files in os.walk(src):
        if any(name.endswith((".cpp", ".h")) for name in files):
            arrows.setdefault(os.path.relpath(root, src), {})
    for root, path, number, included in quoted_includes(src):
        here = os.path.relpath(root, src)
        # Includes are written from src/; anything else (lims-sim's headers, logtext's,
        # generated files) is outside the station's folders.
        if not os.path.isfile(os.path.join(src, included)):
            continue
        there = os.path.dirname(included)
        if there != here:
            rel = os.path.relpath(path, src)
            arrows[here].setdefault(there, []).append((rel, number, included))
    return arrows


def crossings(src):
    """Includes that cross between the programs: [(file, line number, included path)]."""
    root = os.path.dirname(os.path.normpath(src))
    sim = os.path.join(root, "sim")
    found = []
    for top, program_roots in ((src, [sim]), (os.path.join(root, "logtext"), [src, sim])):
        for here, path, number, inc in quoted_includes(top):
            targets = [os.path.join(r, inc) for r in program_roots]
            targets += [os.path.join(root, inc)] if inc.split("/")[0] in ("src", "sim") else []
            if any(os.path.isfile(t) for t in targets) and \
                    not os.path.isfile(os.path.join(here, inc)) and \
                    not (top == src and os.path.isfile(os.path.join(src, inc))):
                found.append((os.path.relpath(path, root), number, inc))
    return found


def tangles(arrows):
    """The groups of folders that reach one another (strongly connected, two or more)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(arrows.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                n = stack.pop()
                on_stack.discard(n)
                group.append(n)
                if n == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(arrows):
        if node not in index:
            visit(node)
    return groups


def floors(arrows):
    memo = {}

    def floor(node):
        if node not in memo:
            memo[node] = 1 + max((floor(n) for n in arrows.get(node, {})), default=0)
        return memo[node]

    return {node: floor(node) for node in arrows}


def is_ui(folder):
    return folder == "ui" or folder.endswith("/ui")


def main(argv):
    show_floors = "--floors" in argv
    rest = [a for a in argv if a != "--floors"]
    src = rest[0] if rest else os.path.join(os.path.dirname(__file__), "..", "src")
    arrows = read_arrows(os.path.normpath(src))
    problems = []

    def where(a, b):
        return "; ".join(f"{f}:{n} includes {inc}" for f, n, inc in arrows[a][b])

    groups = tangles(arrows)
    for group in groups:
        steps = [f"  {a}/ -> {b}/: {where(a, b)}" for a in group for b in group
                 if b in arrows.get(a, {})]
        problems.append(f"{len(group)} folders reach one another in a cycle:\n" +
                        "\n".join(steps))
    for folder, targets in sorted(arrows.items()):
        for target in sorted(targets):
            if folder.split("/")[0] == "common" and target.split("/")[0] != "common":
                problems.append(f"common/ stands on the ground floor: {where(folder, target)}")
            if is_ui(target) and not is_ui(folder) and folder.split("/")[0] != "app":
                problems.append(f"{folder}/ holds no window but includes one: "
                                f"{where(folder, target)}")

    for f, n, inc in crossings(os.path.normpath(src)):
        problems.append(f"the station and lims-sim share only logtext/: {f}:{n} includes {inc}")

    if show_floors and not groups:
        by_floor = {}
        for node, f in floors(arrows).items():
            by_floor.setdefault(f, []).append(node + "/")
        for f in sorted(by_floor, reverse=True):
            print(f"floor {f}: {' '.join(sorted(by_floor[f]))}")
    for p in problems:
        print(p, file=sys.stderr)
    if not problems and not show_floors:
        print(f"{len(arrows)} folders, no cycle, common/ on the ground floor")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
