#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Each rule of check_exe.py fails on a copy of a real program with that one fault.

    check_exe_test.py PROGRAM.exe [unittest's options]

Every fixture is PROGRAM.exe and its link map with one property broken, made
with pefile, its checksum put right again unless the checksum is the fault:
check_exe.py must name that fault, and nothing else. Three fixtures give pefile
itself a fault, which only the cross-check with objdump can see.
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_exe  # noqa: E402
from check_exe import pefile  # noqa: E402

PROGRAM = None  # set from the command line


class Fixture:
    """A copy of PROGRAM in memory: its PE file, its link map, and what to change in them."""

    def __init__(self):
        with open(PROGRAM, "rb") as f:
            self.pe = pefile.PE(data=f.read(), fast_load=True)
        self.pe.parse_data_directories(directories=[check_exe.IMPORT])
        with open(os.path.splitext(PROGRAM)[0] + ".map", encoding="utf-8", errors="replace") as f:
            self.map = f.read()
        self.checksum_error = 0

    def offset(self, rva):
        return self.pe.get_offset_from_rva(rva)

    def section(self, name):
        return next(s for s in self.pe.sections if s.Name.rstrip(b"\0") == name)

    def add_to_map(self, line):
        self.map += line + "\n"

    def rename(self, offset, old, new):
        """Writes the NUL-ended name new over old, which must stand at offset."""
        assert self.pe.__data__[offset:offset + len(old) + 1] == old + b"\0" and len(new) <= len(old), (old, new)
        self.pe.set_bytes_at_offset(offset, new.ljust(len(old), b"\0"))

    def imported(self, dll):
        return next(e for e in self.pe.DIRECTORY_ENTRY_IMPORT if e.dll == dll)

    def delayed(self, dll):
        for m in filter(None, map(check_exe.DELAY_DESCRIPTOR.match, self.map.splitlines())):
            entry = self.pe.parse_delay_import_directory(int(m.group(1), 16) - self.pe.OPTIONAL_HEADER.ImageBase,
                                                         check_exe.DELAY_DESCRIPTOR_SIZE)[0]
            if entry.dll == dll:
                return entry
        raise LookupError(dll)

    def rename_dll(self, entry, new, delayed=False):
        self.rename(self.offset(entry.struct.szName if delayed else entry.struct.Name), entry.dll, new)

    def rename_function(self, entry, old, new):
        self.rename(next(i.name_offset for i in entry.imports if i.name == old), old, new)

    def load_configuration(self):
        return self.offset(self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.LOAD_CONFIG].VirtualAddress)

    def linked_at(self, name):
        return check_exe.linked_at(self.map.splitlines(), name, self.pe.OPTIONAL_HEADER.ImageBase)

    def name_to_look_up(self):
        """The file offset of the string SetDefaultDllDirectories that the code loads."""
        return self.pe.__data__.index(b"\0SetDefaultDllDirectories\0") + 1

    def save(self, folder):
        path = os.path.join(folder, "fixture.exe")
        self.pe.OPTIONAL_HEADER.CheckSum = (self.pe.generate_checksum() + self.checksum_error) & 0xFFFFFFFF
        self.pe.write(path)
        if self.map is not None:
            with open(os.path.join(folder, "fixture.map"), "w", encoding="utf-8") as f:
                f.write(self.map)
        return path


def move_lea_off_the_name(f):
    """The code keeps the string but no longer loads its address: each lea of it points a byte past it."""
    offset = f.name_to_look_up()
    target = f.pe.get_rva_from_offset(offset)
    lea = re.compile(rb"[\x48\x4C]\x8D[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]")
    for section in f.pe.sections:
        if not section.IMAGE_SCN_MEM_EXECUTE:
            continue
        code = section.get_data()
        for m in lea.finditer(code):
            disp = int.from_bytes(code[m.start() + 3:m.start() + 7], "little", signed=True)
            if section.VirtualAddress + m.start() + 7 + disp == target:
                f.pe.set_bytes_at_offset(section.PointerToRawData + m.start() + 3,
                                         (disp + 1).to_bytes(4, "little", signed=True))
    assert not check_exe.code_loads_address_of(f.pe, target)


def throw_unwrapped(handler, saves_rbp):
    """A call of the wrapper of __cxa_throw, from a function with or without a handler and an rbp saved, made a
    call of __cxa_throw itself, as every throw was before the link wrapped it."""
    def mutate(f):
        wrapper, throw = f.linked_at("__wrap___cxa_throw"), f.linked_at("__cxa_throw")
        frames = check_exe.raising_frames(check_exe.branches_to(f.pe, {wrapper}), check_exe.unwind_entries(f.pe))
        rva = next(rva for rva, (kind, _, frame) in sorted(frames.items())
                   if kind == "call" and frame and frame[1:] == (handler, saves_rbp))
        f.pe.set_bytes_at_offset(f.offset(rva) + 1, (throw - rva - 5).to_bytes(4, "little", signed=True))
    return mutate


def flags_in_file(value):
    return lambda f: f.pe.set_bytes_at_offset(f.load_configuration() + check_exe.DEPENDENT_LOAD_FLAGS_OFFSET,
                                              value.to_bytes(2, "little"))


# What breaks the file, and the failure that check_exe.py must report for it.
FILE_FAULTS = [
    ("SHELL32 imported at the start", "imports SHELL32.dll at the start",
     lambda f: f.rename_dll(f.imported(b"ADVAPI32.dll"), b"SHELL32.dll")),
    ("comdlg32 imported at the start", "imports comdlg32.dll at the start",
     lambda f: f.rename_dll(f.imported(b"ADVAPI32.dll"), b"comdlg32.dll")),
    ("an imported DLL that is no KnownDLL", "imports dwmapi.dll, which is neither a KnownDLL nor COMCTL32",
     lambda f: f.rename_dll(f.imported(b"ADVAPI32.dll"), b"dwmapi.dll")),
    ("a delay-loaded DLL that is no KnownDLL", "imports shcore.dll, which is neither a KnownDLL nor COMCTL32",
     lambda f: f.rename_dll(f.delayed(b"SHELL32.dll"), b"shcore.dll", delayed=True)),
    ("COMCTL32 without Common Controls 6", "imports COMCTL32 without a manifest that binds Common Controls 6",
     lambda f: f.pe.set_bytes_at_offset(
         f.pe.__data__.index(b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'),
         b'name="Microsoft.Windows.Common-Controls" version="5.8.0.0"')),
    ("a CryptoAPI import", "imports CryptGenKey from advapi32.dll: ADVAPI32's CryptoAPI",
     lambda f: f.rename_function(f.imported(b"ADVAPI32.dll"), b"RegCloseKey", b"CryptGenKey")),
    ("an import of RtlGenRandom", "imports SystemFunction036 from advapi32.dll",
     lambda f: f.rename_function(f.imported(b"ADVAPI32.dll"), b"GetTokenInformation", b"SystemFunction036")),
    ("a CryptoAPI name among the delayed", "imports CryptGenRandom from shell32.dll",
     lambda f: f.rename_function(f.delayed(b"SHELL32.dll"), b"ShellExecuteExW", b"CryptGenRandom")),
    ("libssp's ssp.o linked", "links libssp's ssp.o",
     lambda f: f.add_to_map(" .text  0x0000000140070000  0x60 "
                            "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libssp.a(ssp.o)")),
    ("no link map", "no link map to read beside it", lambda f: setattr(f, "map", None)),
    ("a delay-import descriptor where the file holds none", "no delay-import descriptor at RVA",
     lambda f: f.add_to_map(f"  0x{f.pe.OPTIONAL_HEADER.ImageBase + f.section(b'.bss').VirtualAddress:016x}"
                            "  __DELAY_IMPORT_DESCRIPTOR_x_a")),
    ("no load-configuration directory", "no load-configuration directory",
     lambda f: setattr(f.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.LOAD_CONFIG], "VirtualAddress", 0)),
    ("a load-configuration directory outside every section", "is in no section",
     lambda f: setattr(f.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.LOAD_CONFIG], "VirtualAddress",
                         f.pe.OPTIONAL_HEADER.SizeOfImage + 0x1000)),
    ("a directory size that is not the structure's", "load configuration says it is 112 bytes, its directory 64",
     lambda f: setattr(f.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.LOAD_CONFIG], "Size", 64)),
    ("a structure that ends before DependentLoadFlags", "load configuration of 64 bytes ends before DependentLoadFlags",
     lambda f: (setattr(f.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.LOAD_CONFIG], "Size", 64),
                f.pe.set_bytes_at_offset(f.load_configuration(), (64).to_bytes(4, "little")))),
    ("DependentLoadFlags 0", "DependentLoadFlags is 0x0, not 0x800", flags_in_file(0)),
    ("SetDefaultDllDirectories imported", "imports SetDefaultDllDirectories: the program would not start",
     lambda f: f.rename_function(f.imported(b"KERNEL32.dll"), b"GetFinalPathNameByHandleW",
                                 b"SetDefaultDllDirectories")),
    ("the name SetDefaultDllDirectories gone", "no code loads the name SetDefaultDllDirectories",
     lambda f: f.rename(f.name_to_look_up(), b"SetDefaultDllDirectories", b"SetDefaultDllDirectorieX")),
    ("the name kept but loaded by no code", "no code loads the name SetDefaultDllDirectories",
     move_lea_off_the_name),
    ("a throw that may land in the frame that threw", "which has a handler and may catch in the frame that threw",
     throw_unwrapped(handler=True, saves_rbp=True)),
    ("a throw from a frame that does not save rbp", "which does not save rbp",
     throw_unwrapped(handler=False, saves_rbp=False)),
    ("the wrapper's call of __cxa_throw made a tail call", "jumps to __cxa_throw at RVA",
     lambda f: f.pe.set_bytes_at_offset(
         f.offset(next(iter(check_exe.branches_to(f.pe, {f.linked_at("__cxa_throw")})))), b"\xE9")),
    ("no __cxa_throw in the link map", "the link map places no __cxa_throw",
     lambda f: setattr(f, "map", re.sub(r"(?m)^\s+0x[0-9a-f]+\s+__cxa_throw\s*\n", "", f.map))),
    ("no SetDllDirectoryW", "does not import SetDllDirectoryW from KERNEL32",
     lambda f: f.rename_function(f.imported(b"KERNEL32.dll"), b"SetDllDirectoryW", b"SetDllDirectoryA")),
    *[(f"{flag} unset", f"{flag} is not set",
       lambda f, flag=flag: setattr(f.pe.OPTIONAL_HEADER, "DllCharacteristics", f.pe.OPTIONAL_HEADER.DllCharacteristics
                                      & ~pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_" + flag]))
      for flag in ("DYNAMIC_BASE", "HIGH_ENTROPY_VA", "NX_COMPAT")],
    ("the header says the relocations are stripped", "the relocations are stripped",
     lambda f: setattr(f.pe.FILE_HEADER, "Characteristics", f.pe.FILE_HEADER.Characteristics
                         | pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"])),
    ("no relocation directory", "the relocations are stripped",
     lambda f: setattr(f.pe.OPTIONAL_HEADER.DATA_DIRECTORY[check_exe.BASE_RELOCATION], "Size", 0)),
    ("a symbol table left", "a symbol table of 5 symbols is left",
     lambda f: setattr(f.pe.FILE_HEADER, "NumberOfSymbols", 5)),
    ("a DWARF section left", "debug sections are left: .debug",
     lambda f: setattr(f.section(b".CRT"), "Name", b".debug")),
    ("a wrong checksum", "header checksum", lambda f: setattr(f, "checksum_error", 1)),
    ("a PE32 header", "cannot be read as a PE32+ program", lambda f: setattr(f.pe.OPTIONAL_HEADER, "Magic", 0x10B)),
]


def pefile_fault(change):
    """pefile.PE.parse_data_directories, with change applied to what it read."""
    parse = pefile.PE.parse_data_directories

    def faulty(pe, *args, **kwargs):
        parse(pe, *args, **kwargs)
        change(pe)
    return mock.patch.object(pefile.PE, "parse_data_directories", faulty)


# A pefile that misreads the file alike for the build step and for the check:
# what the file holds, what pefile makes of it, and the failure.
PEFILE_FAULTS = [
    ("pefile drops an imported DLL", lambda f: None,
     lambda pe: setattr(pe, "DIRECTORY_ENTRY_IMPORT", [e for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
                                                       if e.dll != b"GDI32.dll"]),
     "x86_64-w64-mingw32-objdump -p reads the import table as"),
    ("pefile reads DependentLoadFlags 0 as 0x800", flags_in_file(0),
     lambda pe: hasattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG") and setattr(
         pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct, "Reserved1", check_exe.LOAD_LIBRARY_SEARCH_SYSTEM32),
     "x86_64-w64-mingw32-objdump reads DependentLoadFlags as 0x0, pefile as 0x800"),
    ("pefile reads no handler where a throw may land in the frame that threw", throw_unwrapped(True, True),
     lambda pe: [setattr(e.unwindinfo, "Flags", 0)
                 for e in getattr(pe, "DIRECTORY_ENTRY_EXCEPTION", []) if e.unwindinfo],
     "x86_64-w64-mingw32-objdump reads the calls and jumps to __cxa_throw and __cxa_rethrow"),
]


class CheckExeTest(unittest.TestCase):
    def failures(self, mutate, fault=contextlib.nullcontext()):
        fixture = Fixture()
        mutate(fixture)
        with tempfile.TemporaryDirectory(prefix="quarnel-check-exe-") as folder, fault:
            return check_exe.checked(fixture.save(folder))[0]

    def test_the_program_itself_passes(self):
        self.assertEqual(self.failures(lambda f: None), [])

    def test_each_fault_is_named_alone(self):
        for what, expected, mutate in FILE_FAULTS:
            with self.subTest(what):
                failures = self.failures(mutate)
                self.assertEqual(len(failures), 1, failures)
                self.assertIn(expected, failures[0])

    def test_objdump_sees_what_a_faulty_pefile_hides(self):
        for what, mutate, change, expected in PEFILE_FAULTS:
            with self.subTest(what):
                failures = self.failures(mutate, pefile_fault(change))
                self.assertEqual(len(failures), 1, failures)
                self.assertIn(expected, failures[0])

    def test_the_command_fails_on_a_fault_and_passes_the_program(self):
        with tempfile.TemporaryDirectory(prefix="quarnel-check-exe-") as folder:
            fixture = Fixture()
            setattr(fixture.pe.FILE_HEADER, "NumberOfSymbols", 5)
            broken = fixture.save(folder)
            shutil.copy(PROGRAM, os.path.join(folder, "good.exe"))
            shutil.copy(os.path.splitext(PROGRAM)[0] + ".map", os.path.join(folder, "good.map"))
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_exe.py")
            done = subprocess.run([sys.executable, script, os.path.join(folder, "good.exe"), broken],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertRegex(done.stdout,
                         r"(?m)^ok   .*good\.exe: imports ADVAPI32\.dll.*; delay-imports comdlg32\.dll, SHELL32\.dll;")
        self.assertRegex(done.stdout, r"(?m)^FAIL .*fixture\.exe: a symbol table of 5 symbols is left$")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = sys.argv.pop(1)  # the rest is unittest's
    unittest.main()
