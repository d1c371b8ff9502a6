#!/usr/bin/python3
"""The Windows zip's orvanta.exe: stripped (no debug sections, no symbol table), a GUI program
carrying its manifest and icon group.

    check_zip.py ORVANTA_EXE
"""
import sys

import pefile

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
failures = []


def check(ok, what):
    print(("ok   - " if ok else "FAIL - ") + what)
    if not ok:
        failures.append(what)


def main():
    pe = pefile.PE(sys.argv[1])
    names = [s.Name.rstrip(b"\0").decode(errors="replace") for s in pe.sections]
    debug = [n for n in names if n.startswith((".debug", ".zdebug", "/"))]
    check(not debug, "no debug sections: %s" % names)
    check(pe.FILE_HEADER.PointerToSymbolTable == 0 and pe.FILE_HEADER.NumberOfSymbols == 0,
          "no symbol table")
    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
          "a GUI program")
    types = {t.id for t in pe.DIRECTORY_ENTRY_RESOURCE.entries}
    check(RT_MANIFEST in types, "a manifest")
    check({RT_ICON, RT_GROUP_ICON} <= types, "its icons")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
