#!/usr/bin/env python3
"""Checks that the source tree keeps its layers.

Usage: check-layers.py <source root> <library folder>...

The library folders come lowest first, as the build lists them. For every header a folder's code
includes ("a/b/file.h", the folder being the longest listed folder the path starts with):
- it lies in the same folder or in one listed before it;
- a folder both products share, listed before the last product folder, includes no product
  folder (rack/..., keyboard/...);
- a product's folders include none of the other product's.
A folder's code is its own files and those of its system sub-folders (linux/, win32/); listed
sub-folders are folders of their own. Prints each offence and exits 1 when there is one.
"""

import os
import re
import sys

PRODUCTS = ("rack", "keyboard")
SYSTEM_FOLDERS = ("linux", "win32")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def product_of(folder):
    top = folder.split("/")[0]
    return top if top in PRODUCTS else None


def folder_of(path, folders):
    """The longest listed folder the include path lies in, or None."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources_of(root, folder):
    base = os.path.join(root, folder)
    for sub in ("",) + SYSTEM_FOLDERS:
        directory = os.path.join(base, sub)
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if name.endswith((".h", ".cpp", ".c")):
                yield os.path.join(directory, name)


def offences(root, folders):
    index = {folder: i for i, folder in enumerate(folders)}
    product_indices = [i for i, folder in enumerate(folders) if product_of(folder)]
    last_product = max(product_indices) if product_indices else -1
    found = []
    for folder in folders:
        own_product = product_of(folder)
        for source in sources_of(root, folder):
            with open(source, encoding="utf-8", errors="replace") as f:
                text = f.read()
            shown = os.path.relpath(source, root)
            for included in INCLUDE.findall(text):
                target = folder_of(included, folders)
                if target is None or target == folder:
                    continue
                target_product = product_of(target)
                if index[target] > index[folder]:
                    found.append(f"{shown}: includes {included} of {target}/, a higher layer")
                elif target_product and own_product and target_product != own_product:
                    found.append(f"{shown}: includes {included} of the other product")
                elif target_product and not own_product and index[folder] < last_product:
                    found.append(f"{shown}: shared code includes {included} of a product")
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, folders = argv[1], argv[2:]
    missing = [f for f in folders if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print("check-layers: no such folder: " + ", ".join(missing), file=sys.stderr)
        return 2
    found = offences(root, folders)
    for line in found:
        print(line)
    if found:
        return 1
    print(f"check-layers: {len(folders)} folders keep their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
