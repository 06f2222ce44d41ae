#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The parts of scripts/release.sh that want more than the shell.

  text [--crlf] SOURCE OUT          a text file of the archives, in CRLF for the zip
  third-party [--crlf] SOURCE OUT BUILD_DIR...
                                    THIRD-PARTY.txt with the versions of the Debian
                                    source packages whose libraries the builds linked
  zip ARCHIVE NAME=FILE:MODE...     a zip that the same inputs always give byte for byte
  buildinfo --version V --commit C BUILD_DIR:TARGET...
                                    the Debian packages whose files built the targets
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

# The runtime libraries that a static link takes code from, by what the
# compiler calls them; THIRD-PARTY.txt says whose they are.
LINKED_RUNTIME = ("libstdc++.a", "libgcc.a", "libc.a", "crt2.o", "libmingwex.a")
VERSIONS_HEADING = "Versions in this release"


def write_text(path, text, crlf):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace("\n", "\r\n") if crlf else text)


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def cmd_text(args):
    write_text(args.out, read_text(args.source), args.crlf)


def source_packages(build_dirs):
    """{source package: version} of the Debian packages that hold the
    runtime libraries each build's compiler links in."""
    found = {}
    for build_dir in build_dirs:
        cxx = cache_value(build_dir, "CMAKE_CXX_COMPILER")
        for lib in LINKED_RUNTIME:
            path = os.path.realpath(run(cxx, "-print-file-name=" + lib).strip())
            if not os.path.isabs(path) or not os.path.exists(path):
                continue  # not a library of this compiler
            owner = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True).stdout
            for package in (line.split(": ", 1)[0].split(", ")[0] for line in owner.splitlines() if ": " in line):
                name, version = run("dpkg-query", "-W", "-f", "${source:Package} ${source:Version}",
                                    package).split()
                found[name] = version
    return found


def third_party(source_text, versions):
    width = max(len(name) for name in versions)
    rows = "".join(f"    {name.ljust(width)}  {versions[name]}\n" for name in sorted(versions))
    return (source_text.rstrip("\n") + "\n\n\n" + VERSIONS_HEADING + "\n" + "=" * len(VERSIONS_HEADING) + "\n\n"
            + "The Debian source packages of the parts above, in the versions that built\n"
            + "this release (apt-get source PACKAGE=VERSION):\n\n" + rows)


def cmd_third_party(args):
    write_text(args.out, third_party(read_text(args.source), source_packages(args.builds)), args.crlf)


def cmd_zip(args):
    # Info-ZIP stores local time, so its archives change with TZ. Here every
    # field is fixed: sorted names, the commit's time in UTC, Unix modes.
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date_time = time.gmtime(max(epoch, 315532800))[:6]  # zip's dates start in 1980
    members = []
    for member in args.members:
        name, rest = member.split("=", 1)
        path, mode = rest.rsplit(":", 1)
        members.append((name, path, int(mode, 8)))
    with zipfile.ZipFile(args.archive, "w") as z:
        for name, path, mode in sorted(members):
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.create_system = 3
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


def cache_value(build_dir, name):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(re.escape(name) + r"(?::[A-Z]+)?=(.*)", line.rstrip("\n"))
            if m:
                return m.group(1)
    return ""


def run(*cmd, cwd=None):
    return subprocess.run(cmd, cwd=cwd, check=True, capture_output=True, text=True).stdout


def files_of_build(build_dir, target):
    """Files outside the source tree that built TARGET: the programs its
    commands run, the compiler's own programs and libraries, and every header
    that the compiler recorded."""
    source_dir = cache_value(build_dir, "CMAKE_HOME_DIRECTORY")
    inside = (os.path.realpath(source_dir) + os.sep, os.path.realpath(build_dir) + os.sep)
    files = set()

    def add(path):
        if os.path.isabs(path) and os.path.exists(path) and not os.path.realpath(path).startswith(inside):
            files.add(path)

    # The programs that the target's commands run, a post-link step's too.
    commands = run("ninja", "-C", build_dir, "-t", "commands", target)
    for token in re.split(r"[\s;&|]+", commands):
        if os.path.isabs(token) and os.path.isfile(token) and os.access(token, os.X_OK):
            add(token)
    link = commands.strip().splitlines()[-1]

    # What the compiler driver runs and links in by itself.
    cxx = cache_value(build_dir, "CMAKE_CXX_COMPILER")
    fuse = re.findall(r"-fuse-ld=(\S+)", link)
    linker = "ld." + fuse[-1] if fuse else "ld"
    for prog in ("cc1plus", "as", "collect2", linker):
        path = run(cxx, *(["-fuse-ld=" + fuse[-1]] if fuse else []), "-print-prog-name=" + prog).strip()
        add(path if os.path.isabs(path) else shutil.which(path) or "")
    libs = {"lib" + name + ".a" for name in re.findall(r"(?:^|\s)-l(\S+)", link)}
    libs |= {"libstdc++.a", "libgcc.a", "libgcc_eh.a", "libc.a", "libm.a", "crt1.o", "crti.o",
             "crtbeginT.o", "crt2.o", "libmingw32.a", "libmingwex.a", "libmsvcrt.a", "libssp.a",
             "libpthread.a", "libwinpthread.a"}
    for lib in sorted(libs):
        add(run(cxx, "-print-file-name=" + lib).strip())

    # Every header that a compilation read (Ninja's record of them).
    for line in run("ninja", "-C", build_dir, "-t", "deps").splitlines():
        if line.startswith("    "):
            add(line.strip())
    return files


def packages_of(files):
    """The packages that hold FILES, asked of dpkg by each path and by what
    its links lead to (/usr/bin/python3 is python3's, its target
    python3.11-minimal's)."""
    paths = set()
    for f in files:
        paths.add(f)
        while os.path.islink(f):
            f = os.path.join(os.path.dirname(f), os.readlink(f))
            paths.add(os.path.normpath(f))
        paths.add(os.path.realpath(f))
    found = set()
    paths = sorted(paths)
    for i in range(0, len(paths), 500):
        out = subprocess.run(["dpkg-query", "-S", *paths[i:i + 500]],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("diversion ") or ": " not in line:
                continue
            for pkg in line.split(": ", 1)[0].split(", "):
                found.add(pkg.split(":")[0])
    return found


def cmd_buildinfo(args):
    files = set()
    for build in args.builds:
        build_dir, target = build.rsplit(":", 1)
        files |= files_of_build(build_dir, target)
    # They pack the archives, the source archive and the manual page.
    for tool in ("gzip", "tar", "git", "scdoc", sys.executable):
        path = shutil.which(tool)
        if path:
            files.add(path)
    # Python's zipfile deflates with zlib; the post-link step writes Quarnel.exe
    # with pefile; the toolchain's named packages as well.
    names = packages_of(files) | {"g++", "binutils", "libc6-dev", "zlib1g", "gzip", "tar", "python3",
                                  "python3-pefile"}
    versions = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${Version} ${db:Status-Status}\n",
                               *sorted(names)], capture_output=True, text=True).stdout
    rows = sorted(line.rsplit(" ", 1)[0] for line in versions.splitlines() if line.endswith(" installed"))

    os_name = "unknown system"
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release", encoding="utf-8") as f:
            m = re.search(r'^PRETTY_NAME="?([^"\n]*)', f.read(), re.M)
            os_name = m.group(1) if m else os_name
    print(f"Quarnel {args.version}")
    print(f"commit {args.commit}")
    print(f"SOURCE_DATE_EPOCH {os.environ['SOURCE_DATE_EPOCH']}")
    print(f"built on {os_name}, {run('dpkg', '--print-architecture').strip()}")
    print()
    print("The Debian packages whose files built and packed the release (dpkg-query -W):")
    for row in rows:
        print(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("text")
    p.add_argument("--crlf", action="store_true")
    p.add_argument("source")
    p.add_argument("out")
    p.set_defaults(func=cmd_text)
    p = sub.add_parser("third-party")
    p.add_argument("--crlf", action="store_true")
    p.add_argument("source")
    p.add_argument("out")
    p.add_argument("builds", nargs="+")
    p.set_defaults(func=cmd_third_party)
    p = sub.add_parser("zip")
    p.add_argument("archive")
    p.add_argument("members", nargs="+")
    p.set_defaults(func=cmd_zip)
    p = sub.add_parser("buildinfo")
    p.add_argument("--version", required=True)
    p.add_argument("--commit", required=True)
    p.add_argument("builds", nargs="+")
    p.set_defaults(func=cmd_buildinfo)
    args = parser.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()
