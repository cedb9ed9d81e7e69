#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it does not build on.

usage: check_layers.py <code root> <layer table>

The table has one line per layer, "name|uses,...|folder;...": folders relative to the code root,
subfolders included; a file belongs to the layer with the deepest folder holding it. A layer may
include headers of its own layer and of every layer it uses, directly or through the layers it
uses. Each offending include is printed as "path:line: error: ..." and the exit code is 1. A
source file that no layer holds is an error too, so a new folder cannot escape the check.
Includes that name no file below the code root (system, third-party or generated headers) are
not checked.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    layers = {}
    order = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.strip()
            if not line:
                continue
            name, uses, folders = line.split("|")
            layers[name] = {
                "uses": [u for u in uses.split(",") if u],
                "folders": [f.strip("/") for f in folders.split(";") if f],
            }
            order.append(name)
    return layers, order


def reachable(layers):
    """Every layer's own name plus all layers below it."""
    below = {}

    def visit(name, seen):
        if name in below:
            return below[name]
        if name in seen:
            raise SystemExit("check_layers: the layer table has a cycle through " + name)
        result = {name}
        for used in layers[name]["uses"]:
            if used not in layers:
                raise SystemExit("check_layers: %s uses %s, which is not a layer" % (name, used))
            result |= visit(used, seen | {name})
        below[name] = result
        return result

    for name in layers:
        visit(name, set())
    return below


def owner(relative, layers):
    best, depth = None, -1
    for name, layer in layers.items():
        for folder in layer["folders"]:
            if relative.startswith(folder + "/") and len(folder) > depth:
                best, depth = name, len(folder)
    return best


def resolve(root, including, target):
    """The included file relative to the root, or None when it is not below the root."""
    for base in (os.path.dirname(including), root):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            relative = os.path.relpath(candidate, root).replace(os.sep, "/")
            return None if relative.startswith("../") else relative
    return None


def check(root, layers):
    """The error lines for the tree below root."""
    allowed = reachable(layers)
    errors = []
    for folder, _, files in os.walk(root):
        for file in sorted(files):
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, file)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            layer = owner(relative, layers)
            if layer is None:
                errors.append("%s: error: belongs to no layer; add its folder to the layer table" % path)
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = resolve(root, path, match.group(1))
                    if target is None:
                        continue
                    target_layer = owner(target, layers)
                    if target_layer is not None and target_layer not in allowed[layer]:
                        errors.append('%s:%d: error: %s includes "%s" of %s, which it does not build on'
                                      % (path, number, layer, match.group(1), target_layer))
    return errors


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    layers, _ = read_table(argv[2])
    errors = check(root, layers)
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
