#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a release that scripts/release.sh wrote, against the development
builds of the same commit.

  check-release.py DIST NATIVE_BUILD WINDOWS_BUILD

- DIST holds the two archives of the programs, the source archive,
  SHA256SUMS and BUILDINFO, and nothing else; SHA256SUMS names the three
  archives with their true sums.
- The zip holds exactly Quarnel.exe, README.txt (docs/player-guide.txt),
  LICENSE.txt and THIRD-PARTY.txt, the texts in CRLF; the tar exactly its
  folder, the static quarnel-extract, its manual page and the same three
  texts (LF), with fixed owners and modes. THIRD-PARTY.txt ends in the
  versions of the source packages, which BUILDINFO's packages carry. The
  guide holds no Markdown and no developer's command.
- The manual page: man prints no warning on it, and its date is
  SOURCE_DATE_EPOCH's day in UTC.
- The source archive is gzip -9n of `git archive` of BUILDINFO's commit.
- Quarnel.exe is byte for byte WINDOWS_BUILD/Quarnel.exe, the program that the
  Wine end-to-end tests ran; its header carries no link time; its version
  resource and manifest carry project(VERSION).
- quarnel-extract has no dynamic section and no interpreter, carries no
  symbol table, and says project(VERSION). Inside an empty root (chroot) it
  extracts mkbig's sample archive to the very bytes that NATIVE_BUILD's
  quarnel-extract writes. Where chroot is impossible (not root) that part is
  skipped with a message, except under CI, where it fails.
"""

import gzip
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

try:
    import pefile
except ImportError:
    sys.exit("check-release.py needs pefile (Debian's python3-pefile, which /usr/bin/python3 has)")

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from release_tool import VERSIONS_HEADING, cache_value  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
failures = []
passed = skipped = 0


def check(ok, what):
    global passed
    print(("ok    " if ok else "FAIL  ") + what)
    if ok:
        passed += 1
    else:
        failures.append(what)
    return ok


# --- Windows: the PE header and the version resources ---------------------

def exe_facts(exe):
    """pefile's reading of Quarnel.exe: its link time, VS_FIXEDFILEINFO's file
    and product versions as "a.b.c.d", the StringFileInfo values and the
    manifests."""
    pe = pefile.PE(data=exe, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    fixed = getattr(pe, "VS_FIXEDFILEINFO", [None])[0]
    versions = (dotted(fixed.FileVersionMS, fixed.FileVersionLS),
                dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)) if fixed else (None, None)
    strings = {key.decode(): value.decode() for info in getattr(pe, "FileInfo", []) for entry in info
               for table in getattr(entry, "StringTable", []) for key, value in table.entries.items()}
    resources = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
    manifests = [pe.get_data(leaf.data.struct.OffsetToData, leaf.data.struct.Size)
                 for kind in resources if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]
                 for name in kind.directory.entries for leaf in name.directory.entries]
    return pe.FILE_HEADER.TimeDateStamp, versions, strings, manifests


def manifest_version(manifests):
    for manifest in manifests:
        m = re.search(rb'<assemblyIdentity type="win32" name="Quarnel" version="([^"]*)"', manifest)
        if m:
            return m.group(1).decode()
    return None


# --- Linux: the ELF program and section headers ----------------------------

def elf_facts(elf):
    """(program header types, section header types) of a 64-bit ELF file."""
    if elf[:4] != b"\x7fELF" or elf[4] != 2:
        raise ValueError("not a 64-bit ELF file")
    phoff, shoff = struct.unpack_from("<QQ", elf, 0x20)
    phentsize, phnum, shentsize, shnum = struct.unpack_from("<HHHH", elf, 0x36)
    segments = [struct.unpack_from("<I", elf, phoff + i * phentsize)[0] for i in range(phnum)]
    sections = [struct.unpack_from("<I", elf, shoff + i * shentsize + 4)[0] for i in range(shnum)]
    return segments, sections


PT_DYNAMIC, PT_INTERP, SHT_SYMTAB = 2, 3, 2


# --- The empty root ---------------------------------------------------------

def chroot_possible():
    pid = os.fork()
    if pid == 0:
        try:
            os.chroot("/")
            os._exit(0)
        except OSError:
            os._exit(1)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status) == 0


def tree(folder):
    files = {}
    for dirpath, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(dirpath, n)
            with open(p, "rb") as f:
                files[os.path.relpath(p, folder)] = hashlib.sha256(f.read()).hexdigest()
    return files


def extract_in_empty_root(cli_bytes, native_build, work):
    mkbig = os.path.join(native_build, "mkbig")
    dev_cli = os.path.join(native_build, "quarnel-extract")

    dev = os.path.join(work, "dev")
    os.makedirs(os.path.join(dev, "Data"))
    os.makedirs(os.path.join(dev, "Maps"))
    subprocess.run([mkbig, "sample", os.path.join(dev, "Data", "MapsCampaign.big")], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([dev_cli, os.path.join(dev, "Data", "MapsCampaign.big"), os.path.join(dev, "Maps")],
                   check=True, stdout=subprocess.DEVNULL)

    root = os.path.join(work, "root")
    os.makedirs(os.path.join(root, "Data"))
    os.makedirs(os.path.join(root, "Maps"))
    shutil.copy(os.path.join(dev, "Data", "MapsCampaign.big"), os.path.join(root, "Data"))
    with open(os.path.join(root, "quarnel-extract"), "wb") as f:
        f.write(cli_bytes)
    os.chmod(os.path.join(root, "quarnel-extract"), 0o755)
    check(sorted(os.listdir(root)) == ["Data", "Maps", "quarnel-extract"],
          "the root holds nothing but the program, the archive and the maps folder")

    def enter():
        os.chroot(root)
        os.chdir("/")
    try:
        done = subprocess.run(["/quarnel-extract", "/Data/MapsCampaign.big", "/Maps"], preexec_fn=enter,
                              env={}, capture_output=True, text=True)
        outcome = f"exit {done.returncode}" + (", " + done.stderr.strip() if done.returncode else "")
    except OSError as e:  # a dynamic program's interpreter is missing there
        done, outcome = None, str(e)
    check(done is not None and done.returncode == 0, f"quarnel-extract extracts inside the empty root ({outcome})")
    dev_tree, root_tree = tree(dev), tree(os.path.join(root))
    root_tree.pop("quarnel-extract")
    check(len(dev_tree) > 2 and root_tree == dev_tree,
          f"its maps and mod.str are the development build's, byte for byte ({len(dev_tree)} files)")


def read_repo_text(name):
    with open(os.path.join(REPO, name), encoding="utf-8") as f:
        return f.read()


# What marks Markdown, or a developer's command, in a line of the guide.
NOT_FOR_PLAYERS = re.compile(r"^\s*#|```|`|\*\*|\]\(|^\s*[-=]{3,}\s*$|\b(ctest|cmake|ninja|git|apt-get|scripts/|tests/)\b")


def check_guide(guide):
    bad = [line for line in guide.splitlines() if NOT_FOR_PLAYERS.search(line)]
    check(not bad, "the player's guide holds no Markdown and no developer's command" + (f": {bad[0]!r}" if bad else ""))


def check_third_party(text, buildinfo):
    """The repository's THIRD-PARTY.txt, then the versions block, each of
    whose versions is one of a package that BUILDINFO lists."""
    source = read_repo_text("THIRD-PARTY.txt").rstrip("\n")
    head, _, block = text.partition("\n\n\n" + VERSIONS_HEADING + "\n")
    rows = re.findall(r"^    (\S+) +(\S+)$", block, re.M)
    names = {name for name, _ in rows}
    known = all(re.search(r"^\S+ \S*" + re.escape(version) + r"\S*$", buildinfo, re.M) for _, version in rows)
    check(head == source and {"gcc-12", "gcc-mingw-w64", "glibc", "mingw-w64"} <= names and known,
          f"THIRD-PARTY.txt is the repository's, with the versions of {', '.join(sorted(names))} that built it")


def check_man_page(page, epoch):
    with tempfile.NamedTemporaryFile(suffix=".1") as f:
        f.write(page)
        f.flush()
        said = subprocess.run(["man", "--warnings", "-l", f.name], capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    check(said.returncode == 0 and said.stderr == "", "man prints no warning on quarnel-extract.1" +
          (f": {said.stderr.strip()}" if said.stderr else ""))
    day = time.strftime("%Y-%m-%d", time.gmtime(epoch))
    check(f'.TH "quarnel-extract" "1" "{day}"'.encode() in page, f"the manual page is dated {day}, SOURCE_DATE_EPOCH's day")


def check_source_archive(path, commit, version):
    with open(path, "rb") as f:
        packed = f.read()
    # gzip -n: no name and no time in the header.
    check(packed[:4] == b"\x1f\x8b\x08\x00" and packed[4:8] == b"\0\0\0\0", "the source archive's gzip header has no name and no time")
    expected = subprocess.run(["git", "-C", REPO, "archive", "--format=tar", f"--prefix=quarnel-{version}/", commit],
                              capture_output=True, check=True).stdout
    check(gzip.decompress(packed) == expected, f"the source archive is git archive of {commit[:12]}")


def main():
    global skipped
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    dist, native_build, windows_build = sys.argv[1:]
    version = cache_value(native_build, "CMAKE_PROJECT_VERSION")
    zip_name = f"Quarnel-{version}-windows-x64.zip"
    folder = f"quarnel-extract-{version}-linux-x86_64"
    tar_name = folder + ".tar.gz"
    source_name = f"Quarnel-{version}-source.tar.gz"
    archives = (zip_name, tar_name, source_name)
    guide = read_repo_text("docs/player-guide.txt")
    licence = read_repo_text("LICENSE")
    check_guide(guide)

    # The folder and the sums.
    check(sorted(os.listdir(dist)) == sorted(["BUILDINFO", "SHA256SUMS", *archives]),
          f"{dist} holds {', '.join(archives)}, SHA256SUMS and BUILDINFO, and nothing else")
    sums = {}
    for name in archives:
        with open(os.path.join(dist, name), "rb") as f:
            sums[name] = hashlib.sha256(f.read()).hexdigest()
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as f:
        listed = f.read()
    check(listed == "".join(f"{sums[n]}  {n}\n" for n in archives), "SHA256SUMS gives the true sum of each archive")
    with open(os.path.join(dist, "BUILDINFO"), encoding="utf-8") as f:
        buildinfo = f.read()
    check(f"Quarnel {version}\n" in buildinfo and "\ng++ " in buildinfo and "\nbinutils " in buildinfo
          and "\ng++-mingw-w64-x86-64" in buildinfo and "\nlibc6-dev:amd64 " in buildinfo
          and "\nscdoc " in buildinfo and "\ngit " in buildinfo,
          "BUILDINFO names the version and the toolchain's packages")
    commit = re.search(r"^commit (\S+)$", buildinfo, re.M).group(1)
    epoch = int(re.search(r"^SOURCE_DATE_EPOCH (\d+)$", buildinfo, re.M).group(1))
    check_source_archive(os.path.join(dist, source_name), commit, version)

    # The zip.
    texts = {"README.txt": guide, "LICENSE.txt": licence}
    with zipfile.ZipFile(os.path.join(dist, zip_name)) as z:
        check(sorted(z.namelist()) == ["LICENSE.txt", "Quarnel.exe", "README.txt", "THIRD-PARTY.txt"],
              "the zip holds Quarnel.exe, README.txt, LICENSE.txt and THIRD-PARTY.txt")
        exe = z.read("Quarnel.exe")
        for name, text in texts.items():
            check(z.read(name).decode("utf-8") == text.replace("\n", "\r\n"), f"the zip's {name} is the repository's, in CRLF")
        third_party = z.read("THIRD-PARTY.txt").decode("utf-8")
    check("\n" not in third_party.replace("\r\n", ""), "the zip's THIRD-PARTY.txt is in CRLF")
    check_third_party(third_party.replace("\r\n", "\n"), buildinfo)
    with open(os.path.join(windows_build, "Quarnel.exe"), "rb") as f:
        check(exe == f.read(), f"its Quarnel.exe is {windows_build}/Quarnel.exe, the one the Wine tests run")
    link_time, fixed_versions, strings, manifests = exe_facts(exe)
    check(link_time == 0, "Quarnel.exe's header carries no link time")
    four = version + ".0"
    check(fixed_versions == (four, four), f"its version resource's numbers are {four}")
    check(strings.get("FileVersion") == four and strings.get("ProductVersion") == version,
          f"its FileVersion is {four}, its ProductVersion {version}")
    check(manifest_version(manifests) == four, f"its manifest's assemblyIdentity has version {four}")

    # The tar.
    texts = {"README.txt": guide, "LICENSE": licence}
    with tarfile.open(os.path.join(dist, tar_name)) as t:
        members = {m.name: m for m in t.getmembers()}
        files = ["LICENSE", "README.txt", "THIRD-PARTY.txt", "quarnel-extract", "quarnel-extract.1"]
        check(sorted(members) == [folder] + [folder + "/" + n for n in files],
              f"the tar holds {folder}/ with {', '.join(files)}")
        modes = {n: (m.mode, m.uid, m.gid, m.type) for n, m in members.items()}
        check(modes == {folder: (0o755, 0, 0, tarfile.DIRTYPE),
                        **{folder + "/" + n: (0o755 if n == "quarnel-extract" else 0o644, 0, 0, tarfile.REGTYPE)
                           for n in files}},
              "its program is executable, its texts not; every owner is 0")
        cli = t.extractfile(folder + "/quarnel-extract").read()
        for name, text in texts.items():
            check(t.extractfile(folder + "/" + name).read().decode("utf-8") == text, f"its {name} is the repository's")
        check_third_party(t.extractfile(folder + "/THIRD-PARTY.txt").read().decode("utf-8"), buildinfo)
        check_man_page(t.extractfile(folder + "/quarnel-extract.1").read(), epoch)
    segments, sections = elf_facts(cli)
    check(PT_DYNAMIC not in segments and PT_INTERP not in segments,
          "quarnel-extract has no dynamic section and no interpreter: fully static")
    check(SHT_SYMTAB not in sections, "quarnel-extract carries no symbol table: stripped")

    with tempfile.TemporaryDirectory(prefix="quarnel-check-") as work:
        path = os.path.join(work, "quarnel-extract")
        with open(path, "wb") as f:
            f.write(cli)
        os.chmod(path, 0o755)
        said = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
        check(said.startswith(f"quarnel-extract (Quarnel) {version}\n"), f"quarnel-extract --version says {version}")
        if chroot_possible():
            extract_in_empty_root(cli, native_build, work)
        elif os.environ.get("CI"):
            check(False, "chroot into an empty root is impossible here, and CI must run it (run CI as root)")
        else:
            skipped += 1
            print("SKIP  the run inside an empty root: chroot is impossible here (it needs root); CI runs it")

    print(f"release: {passed} passed, {len(failures)} failed" + (f", {skipped} skipped" if skipped else ""))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
