#!/usr/bin/python3
"""Reads Orvanta.exe's version block and icon group back with pefile and checks them against
what the program must carry; the icon images must be orvanta.ico's, byte for byte; the
manifest declares system DPI awareness. The versions are the build's (its version.txt).

    check_resources.py ORVANTA_EXE ORVANTA_ICO VERSION_TEXT VERSION
"""
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
STRINGS = {
    "CompanyName": "the Orvanta authors",
    "LegalCopyright": "Copyright (c) the Orvanta authors. MIT license.",
    "ProductName": "Orvanta",
    "FileDescription": "Orvanta",
    "InternalName": "Orvanta",
    "OriginalFilename": "Orvanta.exe",
}
# (width, height, colours, bits) of images 30001 to 30008: 0 colours is 32 bits with alpha,
# 0 pixels 256 (the last image, a PNG).
IMAGES = {30001: (32, 32, 2, 1), 30002: (32, 32, 16, 4), 30003: (16, 16, 16, 4),
          30004: (16, 16, 0, 32), 30005: (24, 24, 0, 32), 30006: (32, 32, 0, 32),
          30007: (48, 48, 0, 32), 30008: (0, 0, 0, 32)}
PNG = b"\x89PNG\r\n\x1a\n"
VOS__WINDOWS32, VFT_APP = 0x4, 0x1

failures = []


def check(ok, what):
    print(("ok   - " if ok else "FAIL - ") + what)
    if not ok:
        failures.append(what)


def resources(pe, type_id):
    """{id: bytes} of every resource of one type."""
    out = {}
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if t.id != type_id:
            continue
        for name in t.directory.entries:
            for lang in name.directory.entries:
                rva, size = lang.data.struct.OffsetToData, lang.data.struct.Size
                out[name.id] = pe.get_data(rva, size)
    return out


def ico_images(path):
    """[(width, height, colours, bytes)] in the file's order."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, "not an icon file"
    images = []
    for k in range(count):
        w, h, colours, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
        images.append((w or 256, h or 256, colours, data[offset:offset + size]))
    return images


def mask_and_colours(image):
    """The AND mask's transparent pixels of one icon image, and their colour indices."""
    _, w, h2, _, bits = struct.unpack_from("<IiiHH", image, 0)
    h = h2 // 2
    colours = struct.unpack_from("<I", image, 32)[0] or (1 << bits)
    colour_row, mask_row = (w * bits + 31) // 32 * 4, (w + 31) // 32 * 4
    pixels = 40 + 4 * colours
    mask = pixels + colour_row * h
    clear, indices = set(), set()
    for row in range(h):
        for x in range(w):
            if image[mask + row * mask_row + x // 8] & (0x80 >> (x % 8)):
                clear.add((x, h - 1 - row))
                byte = image[pixels + row * colour_row + x * bits // 8]
                indices.add((byte >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1))
    return w, clear, indices


def check_alpha(image_id, image):
    """A 32-bit image: opaque but for its cut corners, which are clear."""
    _, w, _, _, bits = struct.unpack_from("<IiiHH", image, 0)
    alpha = [image[40 + 4 * i + 3] for i in range(w * w)]
    corners = [alpha[0], alpha[w - 1], alpha[w * (w - 1)], alpha[w * w - 1]]
    check(set(alpha) == {0, 255} and corners == [0, 0, 0, 0] and alpha.count(0) < w * w // 8,
          "image %d has alpha: opaque, its corners clear (%d clear pixels)" % (image_id, alpha.count(0)))


def manifest_settings(data):
    """{local tag name: text} of the manifest's windowsSettings, and its supportedOS ids."""
    root = ET.fromstring(data)
    settings, systems = {}, []
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        if tag in ("dpiAware", "dpiAwareness"):
            settings[tag] = (element.text or "").strip()
        elif tag == "supportedOS":
            systems.append(element.get("Id"))
    return settings, systems


def main():
    exe, ico, text, version = sys.argv[1:5]
    STRINGS["FileVersion"] = STRINGS["ProductVersion"] = text
    pe = pefile.PE(exe)

    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
          "the executable is a GUI program")
    imports = {e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    check(not any(d.startswith(("libstdc++", "libgcc", "libwinpthread")) for d in imports),
          "no compiler runtime DLLs are needed: %s" % sorted(imports))

    tables = {}
    translations = []
    for info in pe.FileInfo[0] if hasattr(pe, "FileInfo") else []:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                tables[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations.append(var.entry.get(b"Translation"))
    check(list(tables) == ["040904B0"], "one string table, \"040904B0\": %s" % list(tables))
    check(tables.get("040904B0") == STRINGS, "its eight strings: %s" % tables.get("040904B0"))
    check(translations == ["0x0409 0x04b0"], "translation US English, code page 1200: %s" % translations)
    fixed = pe.VS_FIXEDFILEINFO[0]
    versions = (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS, fixed.ProductVersionLS)
    major, minor, patch = (int(n) for n in version.split("."))
    ms, ls = major << 16 | minor, patch << 16
    check(versions == (ms, ls, ms, ls), "file and product version %s.0" % version)
    check(fixed.FileType == VFT_APP, "file type application")
    check(fixed.FileOS == VOS__WINDOWS32, "operating system 32-bit Windows")
    version_langs = [lang.id for t in pe.DIRECTORY_ENTRY_RESOURCE.entries if t.id == 16
                     for n in t.directory.entries for lang in n.directory.entries]
    check(version_langs == [0x0409], "the version block is filed under language 0x0409")

    groups = resources(pe, RT_GROUP_ICON)
    icons = resources(pe, RT_ICON)
    check(list(groups) == [1], "one icon group, number 1: %s" % list(groups))
    check(sorted(icons) == sorted(IMAGES), "images %s: %s" % (sorted(IMAGES), sorted(icons)))
    expected = ico_images(ico)
    group = groups.get(1, b"")
    if len(group) >= 6:
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        check(kind == 1 and count == len(IMAGES), "the group lists %d icon images" % len(IMAGES))
        for k in range(min(count, len(expected))):
            w, h, colours, _, planes, bits, size, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * k)
            want = IMAGES.get(image_id, (-1, -1, -1, -1))
            ew, eh, ecolours, ebytes = expected[k]
            check((w, h, colours, bits) == want and (w or 256, h or 256, colours) == (ew, eh, ecolours),
                  "entry %d: image %d, %d x %d, %d colours, %d bits" % (k, image_id, w or 256, h or 256,
                                                                      colours, bits))
            check(icons.get(image_id) == ebytes and size == len(ebytes),
                  "image %d is orvanta.ico's image %d byte for byte" % (image_id, k + 1))
            if ebytes.startswith(PNG):
                check(w == 0, "image %d is the 256 pixel PNG" % image_id)
                continue
            if bits == 32:
                check_alpha(image_id, ebytes)
                continue
            # The corners are cut: transparent in the AND mask, black (XOR nothing) beneath.
            w, clear, indices = mask_and_colours(ebytes)
            corners = {(0, 0), (w - 1, 0), (0, w - 1), (w - 1, w - 1)}
            check(corners <= clear and len(clear) < w * w // 8 and indices == {0},
                  "image %d's mask makes its corners transparent over black: %d pixels, indices %s"
                  % (image_id, len(clear), sorted(indices)))

    manifests = resources(pe, RT_MANIFEST)
    check(list(manifests) == [1], "one manifest, number 1: %s" % list(manifests))
    if 1 in manifests:
        settings, systems = manifest_settings(manifests[1])
        # The program reads one DPI at start and does not follow WM_DPICHANGED.
        check(settings == {"dpiAware": "true", "dpiAwareness": "system"},
              "system DPI awareness, not per-monitor: %s" % settings)
        check("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in systems,
              "Windows 10 and 11 among the supported systems: %s" % systems)
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
