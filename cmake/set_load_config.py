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
header checksum, with pefile (Debian's python3-pefile). It touches nothing
else: the link's timestamp, or its absence under --no-insert-timestamp, stays
as it was, so a reproducible link stays reproducible. A second run on the
same file changes nothing.
"""
import re
import sys

try:
    import pefile
except ImportError:
    sys.exit("set_load_config: needs pefile (Debian's python3-pefile, which /usr/bin/python3 has)")

SYMBOL = "_load_config_used"
LOAD_CONFIG_DIRECTORY = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]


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


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe_path, map_path = sys.argv[1:]
    with open(exe_path, "rb") as f:
        try:
            pe = pefile.PE(data=f.read(), fast_load=True)
        except pefile.PEFormatError as e:
            fail(f"{exe_path}: not a PE file ({e})")
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        fail(f"{exe_path}: not a PE32+ (64-bit) program")
    directories = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    if len(directories) <= LOAD_CONFIG_DIRECTORY:
        fail(f"{exe_path}: no room for data directory {LOAD_CONFIG_DIRECTORY}")

    rva = symbol_address(map_path) - pe.OPTIONAL_HEADER.ImageBase
    # The structure's first field is its size; read it where the file holds it.
    section = pe.get_section_by_rva(rva)
    if section is None or rva >= section.VirtualAddress + min(section.Misc_VirtualSize, section.SizeOfRawData):
        fail(f"{exe_path}: {SYMBOL} at RVA {rva:#x} lies in no section's file data")
    size = pe.get_dword_at_rva(rva)
    if size < 4:
        fail(f"{exe_path}: {SYMBOL} gives its size as {size}")

    directories[LOAD_CONFIG_DIRECTORY].VirtualAddress = rva
    directories[LOAD_CONFIG_DIRECTORY].Size = size
    pe.OPTIONAL_HEADER.CheckSum = pe.generate_checksum()
    pe.write(exe_path)


if __name__ == "__main__":
    main()
