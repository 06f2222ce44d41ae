#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that a built Quarnel.exe loads DLLs only from where it should.

    check_exe.py PROGRAM.exe...

For each program, every rule below is checked and reported; the exit status is
1 if any rule fails. It reads the PE file with pefile (Debian's python3-pefile),
and the link map beside it (PROGRAM.map, which the build writes).

- No DLL in the import table is SHELL32 or comdlg32: those two, and what they
  load, must come in after WinMain restricted the search, so the programs
  delay-load them (src/win32_ui/shell32.def). GNU ld leaves the delay-import
  directory of such a link empty; the delayed DLLs are read from the
  descriptors that the link map names (__DELAY_IMPORT_DESCRIPTOR_*), and from
  that directory should it ever be filled.
- Every DLL imported or delay-imported is one that Windows takes from System32
  whatever the search order: a KnownDLL of every Windows from 7 to 11, or
  COMCTL32, which the manifest binds to Common Controls 6 in WinSxS (the
  manifest must say so).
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
- Every throw passes a frame that saves rbp and catches nothing: each call
  of __cxa_throw or __cxa_rethrow (placed by the link map) comes from a
  function whose unwind information saves rbp and names no handler, and
  none jumps to them (the link wraps both, src/win32_ui/startup.cpp). Under
  a debugger, Wine 8 gives the frames above its exception dispatcher an rbp
  of its own (docs/window.md).
- DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT are set, the relocations are
  kept, no symbol table or DWARF is left, and the header checksum is right.
- The import table, DependentLoadFlags, and the calls and jumps to
  __cxa_throw and __cxa_rethrow with the unwind information of the
  functions they lie in read the same through
  x86_64-w64-mingw32-objdump as through pefile, which the build step that
  writes the load configuration uses too (cmake/set_load_config.py): a fault
  of pefile must not hide in both.
"""
import bisect
import os
import re
import subprocess
import sys

try:
    import pefile
except ImportError:
    sys.exit("check_exe.py needs pefile (Debian's python3-pefile, which /usr/bin/python3 has)")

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
# KnownDLLs themselves, but Wine 8 loads their dependencies (shcore.dll;
# compstui.dll through winspool.drv) from the program's folder when they are
# imported at the start.
DELAY_LOADED = ("shell32.dll", "comdlg32.dll")
# Imports that load a DLL other than a KnownDLL, by the search that starts in
# the program's folder, before WinMain can restrict it.
LOADS_OTHER_DLLS = (
    (re.compile(r"Crypt[A-Z]\w*"), "ADVAPI32's CryptoAPI loads cryptsp.dll and the providers, which are no KnownDLLs"),
    (re.compile(r"SystemFunction036"), "ADVAPI32 forwards it (RtlGenRandom) to cryptbase.dll, which is no KnownDLL"),
)
SSP_MEMBER = re.compile(r"libssp\.a\(ssp\.o\)")
DELAY_DESCRIPTOR = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+__DELAY_IMPORT_DESCRIPTOR_\S+\s*$")
DELAY_DESCRIPTOR_SIZE = 32
COMMON_CONTROLS_6 = re.compile(
    rb'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"')

RAISES = ("__cxa_throw", "__cxa_rethrow")
RBP = 5  # its number in an unwind code
SAVES_REGISTER = (pefile.UWOP_PUSH_NONVOL, pefile.UWOP_SAVE_NONVOL, pefile.UWOP_SAVE_NONVOL_FAR)
HAS_HANDLER = pefile.UNWIND_INFO_FLAGS["UNW_FLAG_EHANDLER"] | pefile.UNWIND_INFO_FLAGS["UNW_FLAG_UHANDLER"]

IMPORT, RESOURCE, BASE_RELOCATION, LOAD_CONFIG, DELAY_IMPORT, EXCEPTION = (
    pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]
    for name in ("IMPORT", "RESOURCE", "BASERELOC", "LOAD_CONFIG", "DELAY_IMPORT", "EXCEPTION"))
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
DEPENDENT_LOAD_FLAGS_OFFSET = 0x4E  # pefile 2023.2.7 calls the field Reserved1
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
OBJDUMP = "x86_64-w64-mingw32-objdump"


def directory(pe, index):
    entries = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    return (entries[index].VirtualAddress, entries[index].Size) if index < len(entries) else (0, 0)


def file_data(section):
    return section.get_data()[:min(section.Misc_VirtualSize, section.SizeOfRawData)]


def in_file_data(pe, rva):
    section = pe.get_section_by_rva(rva)
    return section is not None and rva < section.VirtualAddress + len(file_data(section))


def functions(entry):
    """The functions an import descriptor imports by name (ordinals are skipped)."""
    return [i.name.decode("latin-1") for i in entry.imports if i.name]


def delay_descriptors(pe, map_lines, failures):
    """{dll: [function...]} of each delay-import descriptor that the link map places."""
    found = {}
    for m in filter(None, map(DELAY_DESCRIPTOR.match, map_lines)):
        rva = int(m.group(1), 16) - pe.OPTIONAL_HEADER.ImageBase
        # pefile walks on to the next descriptor, and past the last into whatever follows.
        entries = pe.parse_delay_import_directory(rva, DELAY_DESCRIPTOR_SIZE) if in_file_data(pe, rva) else []
        if not entries or entries[0].struct.get_file_offset() != pe.get_offset_from_rva(rva):
            failures.append(f"no delay-import descriptor at RVA {rva:#x}, where the link map places one")
            continue
        found.setdefault(entries[0].dll.decode("latin-1"), []).extend(functions(entries[0]))
    return found


def manifests(pe):
    """The data of each RT_MANIFEST resource, any name and language."""
    def leaves(entry):
        if hasattr(entry, "directory"):
            for child in entry.directory.entries:
                yield from leaves(child)
        else:
            yield pe.get_data(entry.data.struct.OffsetToData, entry.data.struct.Size)
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    return [blob for entry in (resources.entries if resources else []) if entry.id == RT_MANIFEST
            for blob in leaves(entry)]


def code_loads_address_of(pe, target_rva):
    """Whether some `lea reg, [rip + disp32]` in an executable section points at target_rva."""
    lea = re.compile(rb"[\x48\x4C]\x8D[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]", re.DOTALL)
    for section in pe.sections:
        if not section.IMAGE_SCN_MEM_EXECUTE:
            continue
        code = file_data(section)
        for m in lea.finditer(code):
            if m.start() + 7 > len(code):
                continue
            disp = int.from_bytes(code[m.start() + 3:m.start() + 7], "little", signed=True)
            if section.VirtualAddress + m.start() + 7 + disp == target_rva:
                return True
    return False


def linked_at(map_lines, name, image_base):
    """The RVA at which the link map places the symbol name, or None."""
    line = re.compile(rf"^\s+0x([0-9a-fA-F]+)\s+{re.escape(name)}\s*$")
    return next((int(m.group(1), 16) - image_base for m in map(line.match, map_lines) if m), None)


def branches_to(pe, targets):
    """{rva: ("call" or "jmp", target)} of each call or jmp rel32 in an executable section to one of targets."""
    found = {}
    for section in pe.sections:
        if not section.IMAGE_SCN_MEM_EXECUTE:
            continue
        code = file_data(section)
        for m in re.finditer(rb"[\xE8\xE9]", code):
            end = m.start() + 5
            if end > len(code):
                continue
            target = section.VirtualAddress + end + int.from_bytes(code[m.start() + 1:end], "little", signed=True)
            if target in targets:
                found[section.VirtualAddress + m.start()] = ("call" if code[m.start()] == 0xE8 else "jmp", target)
    return found


def unwind_entries(pe):
    """[(begin, end, has a handler, saves rbp)] of the function table, by begin."""
    pe.parse_data_directories(directories=[EXCEPTION])
    rows = []
    for entry in getattr(pe, "DIRECTORY_ENTRY_EXCEPTION", []):
        info = entry.unwindinfo
        codes = (info.UnwindCodes or []) if info else []
        saves = any(c.struct.UnwindOp in SAVES_REGISTER and c.struct.Reg == RBP for c in codes)
        handler = bool(info and info.Flags & HAS_HANDLER)
        rows.append((entry.struct.BeginAddress, entry.struct.EndAddress, handler, saves))
    return sorted(rows)


def raising_frames(sites, entries):
    """{rva: (call or jmp, target, (begin, has a handler, saves rbp) of its function or None)} of each site."""
    begins = [row[0] for row in entries]
    frames = {}
    for rva, (kind, target) in sites.items():
        i = bisect.bisect_right(begins, rva) - 1
        begin, end, handler, saves = entries[i] if i >= 0 else (0, 0, False, False)
        frames[rva] = (kind, target, (begin, handler, saves) if rva < end else None)
    return frames


def objdump_raising_frames(path, image_base, raise_names):
    """raising_frames() as x86_64-w64-mingw32-objdump reads them: -d the code, -x the function table."""
    code = subprocess.run([OBJDUMP, "-d", "--no-show-raw-insn", path],
                          capture_output=True, text=True, check=True).stdout
    targets = "|".join(f"{image_base + rva:x}" for rva in raise_names) or "(?!)"
    sites = {int(m.group(1), 16) - image_base: (m.group(2), int(m.group(3), 16) - image_base) for m in re.finditer(
        rf"^\s*([0-9a-f]+):\s+(call|jmp)\s+(?:0x)?0*({targets})\b", code, re.M)}
    table = subprocess.run([OBJDUMP, "-x", path], capture_output=True, text=True, check=True).stdout
    xdata = table[table.find("Dump of .xdata"):]
    entries = sorted(
        (int(m.group(1), 16) - image_base, int(m.group(2), 16) - image_base, "HANDLER" in m.group(3),
         re.search(r"^\s+pc\+0x[0-9a-f]+: (push rbp|save rbp at)", m.group(3), re.M) is not None)
        for m in re.finditer(r"^ [0-9a-f]+ \(rva: [0-9a-f]+\): ([0-9a-f]+) - ([0-9a-f]+)\n((?:\t.*\n)*)", xdata, re.M))
    return raising_frames(sites, entries)


def objdump_reading(path, image_base):
    """({dll: sorted functions} of the import table, DependentLoadFlags or None), as objdump reads them."""
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True, check=True).stdout
    imports, dll = {}, None
    for line in out.splitlines():
        if m := re.match(r"\s+DLL Name: (\S+)", line):
            dll = imports.setdefault(m.group(1).lower(), [])
        elif dll is not None and (m := re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)):
            dll.append(m.group(1))
        elif not line.strip() or line.startswith(" 0"):
            dll = None
    imports = {d: sorted(f) for d, f in imports.items()}
    m = re.search(r"^Entry a ([0-9a-f]+) ([0-9a-f]+) Load Configuration Directory", out, re.M)
    if not m or int(m.group(1), 16) == 0:
        return imports, None
    start = image_base + int(m.group(1), 16) + DEPENDENT_LOAD_FLAGS_OFFSET
    dump = subprocess.run([OBJDUMP, "-s", f"--start-address={start}", f"--stop-address={start + 2}", path],
                          capture_output=True, text=True, check=True).stdout
    hexes = re.search(rf"^ {start:x} ([0-9a-f]{{4}})\b", dump, re.M)
    return imports, int.from_bytes(bytes.fromhex(hexes.group(1)), "little") if hexes else None


def check(path):
    """The failed rules of one program, as messages, and what it imports and delay-imports."""
    with open(path, "rb") as f:
        pe = pefile.PE(data=f.read(), fast_load=True)
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        raise ValueError("not PE32+")
    checksum = pe.generate_checksum()
    pe.parse_data_directories(directories=[IMPORT, DELAY_IMPORT, RESOURCE])
    failures = []

    static = {e.dll.decode("latin-1"): functions(e) for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    delayed = {e.dll.decode("latin-1"): functions(e) for e in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])}
    map_path = os.path.splitext(path)[0] + ".map"
    try:
        with open(map_path, encoding="utf-8", errors="replace") as lines:
            map_lines = lines.readlines()
    except OSError as e:
        failures.append(f"no link map to read beside it: {e}")
        map_lines = []
    if any(SSP_MEMBER.search(line) for line in map_lines):
        failures.append(f"{map_path}: links libssp's ssp.o, whose constructor calls "
                        "CryptAcquireContextA before WinMain")
    for dll, names in delay_descriptors(pe, map_lines, failures).items():
        delayed.setdefault(dll, []).extend(names)

    for dll in sorted(static, key=str.lower):
        if dll.lower() in DELAY_LOADED:
            failures.append(f"imports {dll} at the start: what it loads would come before WinMain restricts "
                            "the DLL search (from the program's folder under Wine); delay-load it instead")
    lowered = {}
    for table in (static, delayed):
        for dll, names in table.items():
            lowered.setdefault(dll.lower(), []).extend(names)
    for dll in sorted(lowered):
        if dll in KNOWN_DLLS:
            continue
        if dll == COMMON_CONTROLS:
            if not any(COMMON_CONTROLS_6.search(m) for m in manifests(pe)):
                failures.append("imports COMCTL32 without a manifest that binds Common Controls 6")
            continue
        failures.append(f"imports {dll}, which is neither a KnownDLL nor COMCTL32")
    for dll, names in sorted(lowered.items()):
        for function in sorted(names):
            for pattern, why in LOADS_OTHER_DLLS:
                if pattern.fullmatch(function):
                    failures.append(f"imports {function} from {dll}: {why}")

    flags = None
    directory_rva, directory_size = directory(pe, LOAD_CONFIG)
    if directory_rva == 0:
        failures.append("no load-configuration directory")
    elif not in_file_data(pe, directory_rva):
        failures.append(f"load-configuration directory at RVA {directory_rva:#x} is in no section")
    else:
        pe.parse_data_directories(directories=[LOAD_CONFIG])
        configuration = pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct
        if configuration.Size != directory_size:
            failures.append(f"load configuration says it is {configuration.Size} bytes, its directory {directory_size}")
        if configuration.Size < DEPENDENT_LOAD_FLAGS_OFFSET + 2 or not hasattr(configuration, "Reserved1"):
            failures.append(f"load configuration of {configuration.Size} bytes ends before DependentLoadFlags")
        else:
            flags = configuration.Reserved1
            if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
                failures.append(f"DependentLoadFlags is {flags:#x}, not {LOAD_LIBRARY_SEARCH_SYSTEM32:#x}")

    if any("SetDefaultDllDirectories" in names for names in lowered.values()):
        failures.append("imports SetDefaultDllDirectories: the program would not start where Windows lacks it")
    name = b"\0SetDefaultDllDirectories\0"
    looked_up = False
    for m in re.finditer(re.escape(name), pe.__data__):
        rva = pe.get_rva_from_offset(m.start() + 1)
        looked_up = looked_up or (rva is not None and in_file_data(pe, rva) and code_loads_address_of(pe, rva))
    if not looked_up:
        failures.append("no code loads the name SetDefaultDllDirectories (to look it up)")
    if "SetDllDirectoryW" not in {n for dll, names in static.items() if dll.lower() == "kernel32.dll" for n in names}:
        failures.append("does not import SetDllDirectoryW from KERNEL32 (the fallback)")

    raise_names = {}
    for name in RAISES if map_lines else ():  # a missing map is its own failure
        rva = linked_at(map_lines, name, pe.OPTIONAL_HEADER.ImageBase)
        if rva is None:
            failures.append(f"the link map places no {name}")
        else:
            raise_names[rva] = name
    frames = raising_frames(branches_to(pe, raise_names), unwind_entries(pe))
    why = ("under a debugger Wine 8 gives the frames above its exception dispatcher a wrong rbp, which only a "
           "frame that saved rbp puts right (the link wraps both, src/win32_ui/startup.cpp)")
    for rva, (kind, target, frame) in sorted(frames.items()):
        site = f"{'calls' if kind == 'call' else 'jumps to'} {raise_names[target]} at RVA {rva:#x}"
        if kind == "jmp":
            failures.append(f"{site}, a tail call that leaves no frame between: {why}")
        elif frame is None or not frame[2]:
            place = f"the function at {frame[0]:#x}" if frame else "code that no function-table entry covers"
            failures.append(f"{site} from {place}, which does not save rbp: {why}")
        elif frame[1]:
            failures.append(f"{site} from the function at {frame[0]:#x}, which has a handler and may catch "
                            f"in the frame that threw: {why}")

    header = pe.OPTIONAL_HEADER
    for flag in ("DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT"):
        if not getattr(header, "IMAGE_DLLCHARACTERISTICS_" + flag):
            failures.append(f"{flag} is not set")
    if pe.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED or directory(pe, BASE_RELOCATION)[1] == 0:
        failures.append("the relocations are stripped")
    if pe.FILE_HEADER.PointerToSymbolTable or pe.FILE_HEADER.NumberOfSymbols:
        failures.append(f"a symbol table of {pe.FILE_HEADER.NumberOfSymbols} symbols is left")
    debug = [n for n in (s.Name.rstrip(b"\0").decode("latin-1") for s in pe.sections) if n.startswith((".debug", "/"))]
    if debug:
        failures.append(f"debug sections are left: {', '.join(debug)}")
    if header.CheckSum != checksum:
        failures.append(f"header checksum {header.CheckSum:#x}, the file's {checksum:#x}")

    try:
        objdump_imports, objdump_flags = objdump_reading(path, header.ImageBase)
        ours = {dll.lower(): sorted(names) for dll, names in static.items()}
        if objdump_imports != ours:
            failures.append(f"{OBJDUMP} -p reads the import table as {objdump_imports}, pefile as {ours}")
        if flags is not None and objdump_flags != flags:
            shown = "nothing" if objdump_flags is None else f"{objdump_flags:#x}"
            failures.append(f"{OBJDUMP} reads DependentLoadFlags as {shown}, pefile as {flags:#x}")
        theirs = objdump_raising_frames(path, header.ImageBase, raise_names)
        if theirs != frames:
            failures.append(f"{OBJDUMP} reads the calls and jumps to {' and '.join(RAISES)} with their functions as "
                            f"{ {k: v for k, v in theirs.items() if frames.get(k) != v} }, pefile as "
                            f"{ {k: v for k, v in frames.items() if theirs.get(k) != v} }")
    except (OSError, subprocess.CalledProcessError) as e:
        failures.append(f"cannot cross-check with {OBJDUMP}: {e}")
    return failures, static, delayed


def checked(path):
    """check(), with a file that is no PE32+ program as its one failure."""
    try:
        return check(path)
    except (OSError, ValueError, pefile.PEFormatError) as e:
        return [f"cannot be read as a PE32+ program: {e}"], {}, {}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for path in sys.argv[1:]:
        failures, static, delayed = checked(path)
        if failures:
            failed = True
            for failure in failures:
                print(f"FAIL {path}: {failure}")
        else:
            print(f"ok   {path}: imports {', '.join(sorted(static, key=str.lower))}; "
                  f"delay-imports {', '.join(sorted(delayed, key=str.lower))}; "
                  "no ssp.o; DependentLoadFlags 0x800; SetDefaultDllDirectories looked up; "
                  "every throw through a frame that saves rbp; hardened and stripped")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
