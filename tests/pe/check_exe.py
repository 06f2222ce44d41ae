#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that a built Quarnel.exe loads DLLs only from where it should.

    check_exe.py PROGRAM.exe...

For each program, every rule below is checked and reported; the exit status is
1 if any rule fails. It reads the PE file itself, and the link map beside it
(PROGRAM.map, which the build writes), with nothing but the standard library,
and shares no code with the build step that writes the load-configuration
directory (cmake/set_load_config.py).

- Every DLL in the import table, and in the delay-import table, is one that
  Windows takes from System32 whatever the search order: a KnownDLL of every
  Windows from 7 to 11, or COMCTL32, which the manifest binds to Common
  Controls 6 in WinSxS (the manifest must say so).
- No function is imported that loads a DLL which is not a KnownDLL before
  WinMain can restrict the search: ADVAPI32's CryptoAPI (Crypt*), which loads
  cryptsp.dll and the providers, or SystemFunction036 (RtlGenRandom), which
  ADVAPI32 forwards to cryptbase.dll.
- libssp's ssp.o is not linked: its constructor calls CryptAcquireContextA
  before WinMain (src/win32_ui/startup.cpp takes its place).
- The load-configuration directory is present and its DependentLoadFlags is
  LOAD_LIBRARY_SEARCH_SYSTEM32 (0x800).
- SetDefaultDllDirectories is looked up by name in code (the string is there
  and an instruction loads its address) and not imported, which would stop
  the program from starting where Windows lacks it; SetDllDirectoryW, the
  fallback, is imported from KERNEL32.
- DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT are set, the relocations are
  kept, no symbol table or DWARF is left, and the header checksum is right.
"""
import os
import re
import struct
import sys

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs as Windows 7
# and Windows 10/11 both list it, plus ntdll, which the kernel maps into every
# process from System32 before anything else.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "imagehlp.dll",
    "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll",
    "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll", "ntdll.dll",
}
COMMON_CONTROLS = "comctl32.dll"
# Imports that load a DLL other than a KnownDLL, by the search that starts in
# the program's folder, before WinMain can restrict it.
LOADS_OTHER_DLLS = (
    (re.compile(r"Crypt[A-Z]\w*"), "ADVAPI32's CryptoAPI loads cryptsp.dll and the providers, which are no KnownDLLs"),
    (re.compile(r"SystemFunction036"), "ADVAPI32 forwards it (RtlGenRandom) to cryptbase.dll, which is no KnownDLL"),
)
SSP_MEMBER = re.compile(r"libssp\.a\(ssp\.o\)")
COMMON_CONTROLS_6 = re.compile(
    rb'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"')

PE32_PLUS = 0x20B
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x0040, 0x0020, 0x0100
IMPORT, RESOURCE, BASE_RELOCATION, LOAD_CONFIG, DELAY_IMPORT = 1, 2, 5, 10, 13
RT_MANIFEST = 24
DEPENDENT_LOAD_FLAGS_OFFSET = 0x4E
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
IMAGE_SCN_MEM_EXECUTE = 0x20000000


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.characteristics = self.u16(pe + 22)
        self.symbol_table, self.symbol_count = self.u32(pe + 12), self.u32(pe + 16)
        optional = pe + 24
        if self.u16(optional) != PE32_PLUS:
            raise ValueError("not PE32+")
        self.checksum_offset = optional + 64
        self.dll_characteristics = self.u16(optional + 70)
        count = self.u32(optional + 108)
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(count)]
        table = optional + self.u16(pe + 20)
        self.sections = []
        for i in range(self.u16(pe + 6)):
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags = self.u32(table + 40 * i + 36)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), va, vsize, raw, rsize, flags))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def u64(self, offset):
        return struct.unpack_from("<Q", self.data, offset)[0]

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset(self, rva):
        """The file offset of an RVA that the file holds, else None."""
        for _, va, vsize, raw, rsize, _ in self.sections:
            if va <= rva < va + min(vsize, rsize):
                return raw + rva - va
        return None

    def at(self, rva):
        offset = self.offset(rva)
        if offset is None:
            raise ValueError(f"RVA {rva:#x} is in no section's file data")
        return offset

    def c_string(self, rva):
        start = self.at(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

    def imported_names(self, names_rva):
        """The functions a thunk table imports by name (ordinals are skipped)."""
        names, offset = [], self.at(names_rva)
        while (thunk := self.u64(offset)) != 0:
            if not thunk >> 63:
                names.append(self.c_string((thunk & 0x7FFFFFFF) + 2))
            offset += 8
        return names

    def imports(self):
        """{dll: [function...]} of the import and the delay-import tables."""
        found = {}
        rva, _ = self.directory(IMPORT)
        if rva:
            offset = self.at(rva)
            while True:
                lookup, _, _, name, first_thunk = struct.unpack_from("<IIIII", self.data, offset)
                if name == 0:
                    break
                found.setdefault(self.c_string(name), []).extend(self.imported_names(lookup or first_thunk))
                offset += 20
        rva, _ = self.directory(DELAY_IMPORT)
        if rva:
            offset = self.at(rva)
            while True:
                attributes, name, _, _, names = struct.unpack_from("<IIIII", self.data, offset)
                if name == 0:
                    break
                found.setdefault(self.c_string(name), []).extend(self.imported_names(names))
                offset += 32
        return found

    def resource(self, type_id):
        """The data of each resource of a numeric type, any name and language."""
        base_rva, _ = self.directory(RESOURCE)
        if not base_rva:
            return []
        base = self.at(base_rva)

        def entries(table):
            named, numbered = self.u16(table + 12), self.u16(table + 14)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, table + 16 + 8 * i)

        def leaves(target):
            if target & 0x80000000:
                for _, child in entries(base + (target & 0x7FFFFFFF)):
                    yield from leaves(child)
            else:
                data_rva, size = struct.unpack_from("<II", self.data, base + target)
                start = self.at(data_rva)
                yield self.data[start:start + size]

        return [blob for ident, target in entries(base) if ident == type_id for blob in leaves(target)]

    def pe_checksum(self):
        data = bytearray(self.data)
        data[self.checksum_offset:self.checksum_offset + 4] = bytes(4)
        if len(data) % 2:
            data.append(0)
        total = 0
        for (word,) in struct.iter_unpack("<H", data):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def code_loads_address_of(self, target_rva):
        """Whether some `lea reg, [rip + disp32]` in an executable section points at target_rva."""
        lea = re.compile(rb"[\x48\x4C]\x8D[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]", re.DOTALL)
        for _, va, vsize, raw, rsize, flags in self.sections:
            if not flags & IMAGE_SCN_MEM_EXECUTE:
                continue
            code = self.data[raw:raw + min(vsize, rsize)]
            for m in lea.finditer(code):
                if m.start() + 7 > len(code):
                    continue
                (disp,) = struct.unpack_from("<i", code, m.start() + 3)
                if va + m.start() + 7 + disp == target_rva:
                    return True
        return False


def check(path):
    """The failed rules of one program, as messages; empty when it passes."""
    with open(path, "rb") as f:
        image = Image(f.read())
    failures = []

    imports = image.imports()
    lowered = {dll.lower(): functions for dll, functions in imports.items()}
    for dll in sorted(lowered):
        if dll in KNOWN_DLLS:
            continue
        if dll == COMMON_CONTROLS:
            if not any(COMMON_CONTROLS_6.search(m) for m in image.resource(RT_MANIFEST)):
                failures.append("imports COMCTL32 without a manifest that binds Common Controls 6")
            continue
        failures.append(f"imports {dll}, which is neither a KnownDLL nor COMCTL32")
    for dll, functions in sorted(lowered.items()):
        for function in sorted(functions):
            for pattern, why in LOADS_OTHER_DLLS:
                if pattern.fullmatch(function):
                    failures.append(f"imports {function} from {dll}: {why}")

    map_path = os.path.splitext(path)[0] + ".map"
    try:
        with open(map_path, encoding="utf-8", errors="replace") as lines:
            if any(SSP_MEMBER.search(line) for line in lines):
                failures.append(f"{map_path}: links libssp's ssp.o, whose constructor calls "
                                "CryptAcquireContextA before WinMain")
    except OSError as e:
        failures.append(f"no link map to read beside it: {e}")

    directory_rva, directory_size = image.directory(LOAD_CONFIG)
    if directory_rva == 0:
        failures.append("no load-configuration directory")
    else:
        offset = image.offset(directory_rva)
        if offset is None:
            failures.append(f"load-configuration directory at RVA {directory_rva:#x} is in no section")
        else:
            size = image.u32(offset)
            if size != directory_size:
                failures.append(f"load configuration says it is {size} bytes, its directory {directory_size}")
            if size < DEPENDENT_LOAD_FLAGS_OFFSET + 2:
                failures.append(f"load configuration of {size} bytes ends before DependentLoadFlags")
            else:
                flags = image.u16(offset + DEPENDENT_LOAD_FLAGS_OFFSET)
                if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
                    failures.append(f"DependentLoadFlags is {flags:#x}, not {LOAD_LIBRARY_SEARCH_SYSTEM32:#x}")

    if any("SetDefaultDllDirectories" in functions for functions in lowered.values()):
        failures.append("imports SetDefaultDllDirectories: the program would not start where Windows lacks it")
    name = b"\0SetDefaultDllDirectories\0"
    looked_up = False
    for m in re.finditer(re.escape(name), image.data):
        for _, va, vsize, raw, rsize, _ in image.sections:
            if raw <= m.start() + 1 < raw + min(vsize, rsize):
                looked_up = looked_up or image.code_loads_address_of(va + m.start() + 1 - raw)
    if not looked_up:
        failures.append("no code loads the name SetDefaultDllDirectories (to look it up)")
    if "SetDllDirectoryW" not in lowered.get("kernel32.dll", []):
        failures.append("does not import SetDllDirectoryW from KERNEL32 (the fallback)")

    for flag, flag_name in ((DYNAMIC_BASE, "DYNAMIC_BASE"), (HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"),
                            (NX_COMPAT, "NX_COMPAT")):
        if not image.dll_characteristics & flag:
            failures.append(f"{flag_name} is not set")
    if image.characteristics & IMAGE_FILE_RELOCS_STRIPPED or image.directory(BASE_RELOCATION)[1] == 0:
        failures.append("the relocations are stripped")
    if image.symbol_table or image.symbol_count:
        failures.append(f"a symbol table of {image.symbol_count} symbols is left")
    debug = [section[0] for section in image.sections if section[0].startswith((".debug", "/"))]
    if debug:
        failures.append(f"debug sections are left: {', '.join(debug)}")
    if image.u32(image.checksum_offset) != image.pe_checksum():
        failures.append(f"header checksum {image.u32(image.checksum_offset):#x}, the file's {image.pe_checksum():#x}")
    return failures, imports


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for path in sys.argv[1:]:
        try:
            failures, imports = check(path)
        except (OSError, ValueError, struct.error) as e:
            failures, imports = [f"cannot be read as a PE32+ program: {e}"], {}
        if failures:
            failed = True
            for failure in failures:
                print(f"FAIL {path}: {failure}")
        else:
            print(f"ok   {path}: imports {', '.join(sorted(imports, key=str.lower))}; "
                  "no ssp.o; DependentLoadFlags 0x800; SetDefaultDllDirectories looked up; hardened and stripped")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
