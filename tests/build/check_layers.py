#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own, or when the
folders' includes form a circle. The layers, from the bottom:

  base       what every subsystem uses: the image block, rectangles, flags,
             bounded text
  imaging    pure pixel work on images                    (uses base)
  detect     the auto detection of the picture area       (uses imaging, base)
  state      the viewer's record, its settings names and status text
                                                          (uses detect and below)
  capture, favorites, browser
             the view and the screen capture, the favorites and history, the
             hosted browser                               (use state and below)
  app        the program: windows, commands, start-up     (uses everything)

tools/, bench/ and tests/ sit on top and may use every layer; resources/
holds only the resource ids, which every layer may name.

Usage: check_layers.py SOURCE_DIR"""
import os
import re
import sys

RANK = {"base": 0, "resources": 0, "imaging": 1, "detect": 2, "state": 3, "capture": 4,
        "favorites": 4, "browser": 4, "app": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def includes(root):
    """(file, its folder, included folder) for every quoted include of a layered folder."""
    for folder in RANK:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")):
                with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                    for target in INCLUDE.findall(f.read()):
                        yield "%s/%s" % (folder, name), folder, target


def check(root):
    problems = []
    edges = {}
    for file, folder, target in includes(root):
        if target not in RANK:
            problems.append("%s includes from %s/, which is not a layer of the program" % (file, target))
            continue
        if target != folder:
            edges.setdefault(folder, set()).add(target)
        if RANK[target] > RANK[folder]:
            problems.append("%s (%s) includes upwards from %s/" % (file, folder, target))
        elif RANK[target] == RANK[folder] and target != folder:
            problems.append("%s (%s) includes sideways from %s/, a folder of its own layer" % (file, folder, target))
    # A circle among the folders (possible only through the errors above, but
    # named on its own so that the message shows the whole loop).
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                loop = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                problems.append("circle of includes: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"
    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return problems


def main():
    problems = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for p in problems:
        print(p)
    print("layers: %d problem(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
