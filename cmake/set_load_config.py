#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Points a PE32+ program's load-configuration directory at its _load_config_used.

    set_load_config.py PROGRAM.exe LINK.map

GNU ld (2.40) links the structure that src/platform/win32_dll_search.cpp
defines, but leaves data directory 10 empty, so Windows never reads its
DependentLoadFlags. This step reads the structure's address from the link
map, writes it and the structure's own Size field into the directory (the
size Windows expects there, as MSVC and lld write it), and recomputes the
header checksum. It touches nothing else: the link's timestamp, or its
absence under --no-insert-timestamp, stays as it was, so a reproducible link
stays reproducible. A second run on the same file changes nothing.
"""
import re
import struct
import sys

SYMBOL = "_load_config_used"
PE32_PLUS = 0x20B
LOAD_CONFIG_DIRECTORY = 10


def fail(message):
    sys.exit(f"set_load_config: {message}")


def symbol_address(map_path):
    # GNU ld's map gives a symbol as "   0x<address>   <name>" under its section.
    pattern = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+" + re.escape(SYMBOL) + r"\s*$")
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        found = [int(m.group(1), 16) for m in map(pattern.match, lines) if m]
    if len(found) != 1:
        fail(f"{map_path}: expected one {SYMBOL}, found {len(found)}")
    return found[0]


def pe_checksum(image, checksum_offset):
    # The sum of the file's 16-bit words, the checksum field counted as zero,
    # folded to 16 bits, plus the file's length.
    data = bytearray(image)
    data[checksum_offset:checksum_offset + 4] = b"\0\0\0\0"
    if len(data) % 2:
        data.append(0)
    total = sum(struct.unpack_from(f"<{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe_path, map_path = sys.argv[1:]
    with open(exe_path, "rb") as f:
        image = bytearray(f.read())

    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        fail(f"{exe_path}: not a PE file")
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    optional = pe + 24
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    if struct.unpack_from("<H", image, optional)[0] != PE32_PLUS:
        fail(f"{exe_path}: not a PE32+ (64-bit) program")
    image_base = struct.unpack_from("<Q", image, optional + 24)[0]
    checksum_offset = optional + 64
    if struct.unpack_from("<I", image, optional + 108)[0] <= LOAD_CONFIG_DIRECTORY:
        fail(f"{exe_path}: no room for data directory {LOAD_CONFIG_DIRECTORY}")
    directory_offset = optional + 112 + 8 * LOAD_CONFIG_DIRECTORY

    rva = symbol_address(map_path) - image_base
    # The structure's first field is its size; read it where the file holds it.
    table = optional + optional_size
    for i in range(sections):
        _, virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<8sIIII", image, table + 40 * i)
        if virtual_address <= rva < virtual_address + min(virtual_size, raw_size):
            size = struct.unpack_from("<I", image, raw_offset + rva - virtual_address)[0]
            break
    else:
        fail(f"{exe_path}: {SYMBOL} at RVA {rva:#x} lies in no section's file data")
    if size < 4:
        fail(f"{exe_path}: {SYMBOL} gives its size as {size}")

    struct.pack_into("<II", image, directory_offset, rva, size)
    struct.pack_into("<I", image, checksum_offset, pe_checksum(image, checksum_offset))
    with open(exe_path, "r+b") as f:
        f.write(image)


if __name__ == "__main__":
    main()
