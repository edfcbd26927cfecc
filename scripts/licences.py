#!/usr/bin/env python3
"""What a Windows build links into its deliverables, and whose licence texts travel with them.

    licences.py check --table FILE --build DIR MAP...
    licences.py copy  --table FILE --build DIR --out DIR MAP...

Each MAP is a linker map of a deliverable (-Map, written by the build). From it come the archive
members and object files the link took in; for the build's own objects, the headers they were
compiled with come from the build's dependency log (ninja -t deps), since header-only libraries
leave no archive behind. Every file outside the build is named by the Debian package that
installed it (dpkg -S), or, for what the build folder's dependency step built from Debian's
sources (<build>/deps/prefix), by its name there. The table says which licence each belongs to.

"check" prints every licence with what pulled it in and fails, naming the files, when the link
took in anything the table does not list. "copy" does the same check and then writes the texts
of the licences used into the output folder.
"""

import argparse
import fnmatch
import glob
import os
import re
import shutil
import subprocess
import sys

MEMBER = re.compile(r"^(\S[^(]*)\(([^()]+)\)")


class TableError(Exception):
    pass


def read_table(path):
    """Rows "link <kind> <pattern> <licence>" and "text <licence> <file name> <source>"."""
    links, texts = [], {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if fields[0] == "link" and len(fields) == 4 and fields[1] in (
                    "package", "deps", "deps-header", "ours"):
                links.append((fields[1], fields[2], fields[3]))
            elif fields[0] == "text" and len(fields) == 4:
                texts.setdefault(fields[1], []).append((fields[2], fields[3]))
            else:
                raise TableError(f"{path}:{number}: not a row of the table: {line.strip()}")
    for _, _, licence in links:
        if licence != "-" and licence not in texts:
            raise TableError(f"{path}: the licence {licence} has no text row")
    return links, texts


def linked_files(map_path):
    """The archive members (archive, member) and the object files a link map says were taken."""
    members, objects = set(), set()
    section = None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Archive member included"):
                section = "members"
                continue
            if line.startswith(("Discarded input sections", "Memory Configuration",
                                "Linker script and memory map", "Allocating common symbols")):
                section = "script" if line.startswith("Linker script") else None
                continue
            if section == "members":
                found = MEMBER.match(line)
                if found:
                    members.add((found.group(1).strip(), found.group(2)))
            elif section == "script" and line.startswith("LOAD "):
                name = line[5:].strip()
                if not name.endswith(".a") and name != "dll stuff" and name != "linker stubs":
                    objects.add(name)
    return members, objects


def header_log(build):
    """Object file (relative to the build folder) -> the headers it was compiled with."""
    try:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                              capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise TableError(f"cannot read the dependency log of {build}: {error}")
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            current = os.path.normpath(line.split(": #deps", 1)[0])
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def owning_packages(paths):
    """Path -> the Debian package that installed it (None when no package did)."""
    owners = {}
    if not paths:
        return owners
    result = subprocess.run(["dpkg", "-S", *sorted(paths)], capture_output=True, text=True)
    for line in result.stdout.splitlines():
        package, _, path = line.partition(": ")
        for name in package.split(", "):
            owners.setdefault(path.strip(), name.split(":")[0])
    return owners


def source_folder(build):
    """The checkout the build folder was configured from (its CMake cache says)."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
            for line in cache:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return os.path.realpath(line.split("=", 1)[1].strip())
    except OSError:
        pass
    return os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))


def inside(path, folder):
    return os.path.commonpath([path, folder]) == folder


def collect(build, maps):
    """Everything the links took in: (kind, name, what pulled it in), kind as in the table."""
    build = os.path.realpath(build)
    source = source_folder(build)
    deps_prefix = os.path.join(build, "deps", "prefix")
    log = None
    found = []
    system_files = {}

    def place(path, why):
        absolute = os.path.normpath(path if os.path.isabs(path) else os.path.join(build, path))
        if inside(absolute, deps_prefix):
            kind = "deps-header" if inside(absolute, os.path.join(deps_prefix, "include")) \
                else "deps"
            found.append((kind, os.path.relpath(absolute, os.path.join(
                deps_prefix, "include" if kind == "deps-header" else "lib")), why))
        elif inside(absolute, build) or inside(absolute, source):
            found.append(("ours", os.path.relpath(absolute, build), why))
        else:
            system_files.setdefault(absolute, why)

    def headers_of(object_path, why):
        nonlocal log
        if log is None:
            log = header_log(build)
        for header in log.get(os.path.normpath(object_path), []):
            place(header, why)

    for map_path in maps:
        deliverable = os.path.basename(map_path)
        members, objects = linked_files(map_path)
        for obj in objects:
            place(obj, deliverable)
            absolute = obj if os.path.isabs(obj) else os.path.join(build, obj)
            if inside(os.path.realpath(absolute), build):
                headers_of(os.path.relpath(os.path.realpath(absolute), build), deliverable)
        by_archive = {}
        for archive, member in members:
            by_archive.setdefault(archive, set()).add(member)
        for archive, names in by_archive.items():
            place(archive, deliverable)
            absolute = os.path.realpath(archive if os.path.isabs(archive)
                                        else os.path.join(build, archive))
            if inside(absolute, build) and not inside(absolute, deps_prefix):
                # A static library of ours: its members are objects of the target it is named
                # after (lib<target>.a, objects in <folder>/CMakeFiles/<target>.dir/).
                target = os.path.basename(absolute)[3:-2]
                wanted = {(target, name) for name in names}
                if log is None:
                    log = header_log(build)
                for obj in log:
                    parts = obj.split(os.sep)
                    for i, part in enumerate(parts[:-1]):
                        if part == target + ".dir" and (target, parts[-1]) in wanted:
                            headers_of(obj, deliverable)
                            break
    owners = owning_packages(system_files.keys())
    unowned = []
    for path, why in system_files.items():
        owner = owners.get(path) or owners.get(os.path.realpath(path))
        if owner is None:
            # A folder on the way may be a link: ask for the path the package installed.
            real = os.path.realpath(path)
            owner = owning_packages([real]).get(real)
        if owner is None:
            unowned.append((path, why))
        else:
            found.append(("package", owner, f"{why}: {path}"))
    return found, unowned


def classify(links, found, unowned):
    """licence -> {name: deliverables}; and the files the table does not list."""
    used, missing = {}, [f"{path} (in {why}): installed by no Debian package"
                         for path, why in unowned]
    for kind, name, why in found:
        licence = None
        for row_kind, pattern, row_licence in links:
            if row_kind == kind and fnmatch.fnmatchcase(name, pattern):
                licence = row_licence
                break
        if licence is None:
            what = {"package": "a file of the Debian package", "deps": "the library",
                    "deps-header": "the header", "ours": "the build's file"}[kind]
            missing.append(f"{what} {name} (in {why}) is not listed")
        elif licence != "-":
            used.setdefault(licence, {}).setdefault(name, set()).add(why)
    return used, sorted(set(missing))


def copy_texts(texts, used, build, out):
    os.makedirs(out, exist_ok=True)
    deps_src = os.path.join(build, "deps", "src")
    for licence in sorted(used):
        for file_name, source in texts[licence]:
            if source.startswith("deps:"):
                matches = sorted(glob.glob(os.path.join(deps_src, source[5:])))
            else:
                matches = [source] if os.path.isfile(source) else []
            if not matches:
                raise TableError(f"the text of {licence} is missing: {source}")
            shutil.copyfile(matches[0], os.path.join(out, file_name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=["check", "copy"])
    parser.add_argument("--table", required=True)
    parser.add_argument("--build", required=True, help="the build folder the maps come from")
    parser.add_argument("--out", help="where copy writes the texts")
    parser.add_argument("maps", nargs="+")
    args = parser.parse_args()
    try:
        links, texts = read_table(args.table)
        for map_path in args.maps:
            if not os.path.isfile(map_path):
                raise TableError(f"no link map {map_path}: is the deliverable built?")
        found, unowned = collect(args.build, args.maps)
        used, missing = classify(links, found, unowned)
        for licence in sorted(used):
            names = ", ".join(sorted(used[licence]))
            print(f"{licence}: {names}")
        if missing:
            print("the links took in what the licence table does not list "
                  f"({args.table}):", file=sys.stderr)
            for line in missing:
                print(f"  {line}", file=sys.stderr)
            return 1
        if args.command == "copy":
            if not args.out:
                raise TableError("copy needs --out")
            copy_texts(texts, used, os.path.realpath(args.build), args.out)
    except TableError as error:
        print(f"licences: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
