#!/usr/bin/env python3
"""Checks a built Lumitag.dll against its external interface.

- Export table: every exported name with its ordinal, read with `objdump -p`, compared with
  windows/export-table.txt: no name under another ordinal, no export outside the table. An
  export of the table that the DLL lacks is a failure when the Linux library (--linux-library)
  exports it or with --require-all; otherwise it is reported as not built yet.
- Imports: only system DLLs (the C and C++ run-times are linked in).
- Version resource (--version): the file and product version.
- 32-bit calling convention (--stdcall-objects, the i686 objects of the library): every export
  is a stdcall function, a decorated name's byte count is that of its function, and the
  argument words the table gives match the function's argument bytes.
"""
import argparse
import pathlib
import re
import struct
import subprocess
import sys

# DLLs every Windows installation has; anything else would have to ship beside Lumitag.dll.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "advapi32.dll", "shlwapi.dll", "msvcrt.dll", "ntdll.dll",
    "ucrtbase.dll", "ws2_32.dll", "ole32.dll", "shell32.dll",
}
DECORATED = re.compile(r"_(\w+)@(\d+)")


class Table:
    def __init__(self, path):
        self.ordinal = {}  # export name -> ordinal
        self.words = {}    # export name -> argument words, where the table gives them
        for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) not in (2, 3) or not fields[0].isdigit():
                sys.exit(f"{path}:{number}: expected 'ordinal name [words]'")
            name = fields[1]
            if name in self.ordinal:
                sys.exit(f"{path}:{number}: {name} listed twice")
            self.ordinal[name] = int(fields[0])
            if len(fields) == 3:
                self.words[name] = int(fields[2])
        if sorted(self.ordinal.values()) != list(range(1, len(self.ordinal) + 1)):
            sys.exit(f"{path}: ordinals are not 1 to {len(self.ordinal)}, each once")

    @staticmethod
    def function(name):
        """The library's function behind an exported name."""
        match = DECORATED.fullmatch(name)
        return match.group(1) if match else name


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def read_exports(objdump, dll):
    """Exported name -> ordinal, and the imported DLL names, from `objdump -p`."""
    text = run([objdump, "-p", str(dll)])
    base = re.search(r"^Ordinal Base\s+(\d+)", text, re.M)
    section = re.search(r"\[Ordinal/Name Pointer\] Table[^\n]*\n(.*?)(?:\n\s*\n|\Z)", text, re.S)
    exports = {}
    if section:
        for line in section.group(1).splitlines():
            # Older binutils print the index into the address table, newer ones add the base.
            match = re.match(r"\s*\[\s*(\d+)\](?:\s*\+base\[\s*(\d+)\])?\s+(\S+)", line)
            if not match:
                continue
            index, biased, name = match.groups()
            ordinal = int(biased) if biased else int(index) + int(base.group(1))
            if name in exports:
                exports[name] = -1  # a name exported twice is never right
            else:
                exports[name] = ordinal
    imports = re.findall(r"DLL Name: (\S+)", text)
    return exports, imports


def linux_exports(library):
    text = run(["nm", "-D", "--defined-only", str(library)])
    return {line.split()[-1] for line in text.splitlines() if line.strip()}


def stdcall_bytes(nm, objects_dir):
    """Function name -> argument bytes of every stdcall function the i686 objects define."""
    result = {}
    for obj in sorted(pathlib.Path(objects_dir).rglob("*.obj")):
        for line in run([nm, "-g", "--defined-only", str(obj)]).splitlines():
            match = re.fullmatch(r"\S+ T _(\w+)@(\d+)", line.strip())
            if match:
                result[match.group(1)] = int(match.group(2))
    return result


def file_version(dll):
    """File and product version of the version resource (VS_FIXEDFILEINFO)."""
    data = pathlib.Path(dll).read_bytes()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)

    def text(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    return text(file_ms, file_ls), text(product_ms, product_ls)


def check(args):
    table = Table(args.table)
    exports, imports = read_exports(args.objdump, args.dll)
    failures = []

    for name, ordinal in sorted(exports.items(), key=lambda item: item[1]):
        if ordinal < 0:
            failures.append(f"{name} is exported more than once")
        elif name not in table.ordinal:
            failures.append(f"{name} (ordinal {ordinal}) is not in the export table")
        elif ordinal != table.ordinal[name]:
            failures.append(f"{name} has ordinal {ordinal}, the table gives {table.ordinal[name]}")

    missing = [name for name in table.ordinal if name not in exports]
    required = set()
    if args.linux_library:
        on_linux = linux_exports(args.linux_library)
        required = {name for name in missing if Table.function(name) in on_linux}
    for name in missing:
        if args.require_all or name in required:
            failures.append(f"{name} (ordinal {table.ordinal[name]}) is missing")
    not_built = [name for name in missing if not (args.require_all or name in required)]

    for dll in imports:
        if dll.lower() not in SYSTEM_DLLS and not dll.lower().startswith("api-ms-win-"):
            failures.append(f"imports {dll}, which is no system DLL")

    if args.version:
        versions = file_version(args.dll)
        if versions is None:
            failures.append("no version resource")
        elif versions != (args.version, args.version):
            failures.append(f"file/product version {versions[0]}/{versions[1]}, "
                            f"expected {args.version}")

    if args.stdcall_objects:
        defined = stdcall_bytes(args.nm, args.stdcall_objects)
        for name in exports:
            if name not in table.ordinal:
                continue
            function = Table.function(name)
            size = defined.get(function)
            decorated = DECORATED.fullmatch(name)
            if size is None:
                failures.append(f"{name}: {function} is no stdcall function")
            elif decorated and size != int(decorated.group(2)):
                failures.append(f"{name}: {function} takes {size} bytes of arguments")
            elif name in table.words and size != 4 * table.words[name]:
                failures.append(f"{name}: {function} takes {size} bytes of arguments, "
                                f"the table gives {table.words[name]} words")

    built = len(table.ordinal) - len(missing)
    print(f"{args.dll}: {built} of {len(table.ordinal)} exports, imports {', '.join(imports)}")
    if not_built:
        print(f"  not built yet ({len(not_built)}): {' '.join(not_built)}")
    for failure in failures:
        print(f"  FAIL {failure}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dll", type=pathlib.Path)
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--table", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent
                        / "windows" / "export-table.txt")
    parser.add_argument("--linux-library", type=pathlib.Path,
                        help="the Linux build of the same sources: what it exports, the DLL must")
    parser.add_argument("--require-all", action="store_true",
                        help="every export of the table must be there")
    parser.add_argument("--version", help="expected file and product version, e.g. 1.14.0.0")
    parser.add_argument("--stdcall-objects", type=pathlib.Path,
                        help="directory of the i686 objects of the library")
    parser.add_argument("--nm", default="i686-w64-mingw32-nm")
    sys.exit(check(parser.parse_args()))


if __name__ == "__main__":
    main()
