#!/usr/bin/env python3
"""include-cycles.py ROOT FOLDER...: fails when the modules of the given folders
include each other in a cycle, and prints each cycle's modules. A module is a
header with its source (run/format.h and run/format.cpp are run/format)."""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def modules(root, folders):
    graph = {}
    for folder in folders:
        for path in sorted((root / folder).glob("*.[ch]*")):
            module = f"{folder}/{path.stem}"
            edges = graph.setdefault(module, set())
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                target = str(pathlib.PurePosixPath(included).with_suffix(""))
                if target != module and target.split("/")[0] in folders:
                    edges.add(target)
    return graph


def knots(graph):
    """Strongly connected components of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    folders = sys.argv[2:]
    found = knots(modules(root, folders))
    for knot in found:
        print(f"include cycle of {len(knot)} modules: " + ", ".join(knot))
    if not found:
        print("no include cycle among " + ", ".join(f + "/" for f in folders))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
