#!/usr/bin/env python3
"""Packs the release files so that the same inputs give the same bytes on
any machine: every entry's time SOURCE_DATE_EPOCH, the entries in name
order, no owner, the modes fixed (0755 for folders and for files whose own
mode has an execute bit, 0644 for the rest), whatever the umask, the mount,
the time zone or the user.  A source archive holds the commit as git holds
it, never the working tree's edits.

  pack.py zip ARCHIVE EPOCH NAME=FILE...       a ZIP of those entries
  pack.py tar ARCHIVE EPOCH NAME=FILE...       a gzip'd tar of them
  pack.py source ARCHIVE EPOCH ROOT PREFIX     the source tree's files (its
                                               commit's, or its MANIFEST's),
                                               with MANIFEST and SOURCE_DATE_EPOCH,
                                               as a gzip'd tar
  pack.py source-zip ARCHIVE EPOCH ROOT PREFIX the same as a ZIP
  pack.py deb PACKAGE EPOCH ROOT CONTROL ARCH OBJDUMP
                                               a Debian package of the install
                                               tree ROOT, with CONTROL's fields,
                                               its Architecture, Installed-Size
                                               and Depends (read off usr/bin/korval
                                               with OBJDUMP)
  pack.py sums FOLDER                          FOLDER/SHA256SUMS of its files,
                                               those of its folders included
"""

import gzip
import hashlib
import io
import os
import re
import stat
import subprocess
import sys
import tarfile
import time
import zipfile
from pathlib import Path, PurePosixPath

EXECUTABLE = 0o755
REGULAR = 0o644


def mode_of(path):
    """From the file's own mode bits, never from what the mount allows."""
    return EXECUTABLE if path.stat().st_mode & 0o111 else REGULAR


def entry_mode(path, given_mode):
    """The mode of an entry: its file's (PATH), the one given with its bytes,
    or 0644."""
    return mode_of(path) if path is not None else (given_mode or [REGULAR])[0]


def folders_of(names):
    """Every folder that the slash-separated NAMES lie in."""
    return {str(p) for name in names for p in PurePosixPath(name).parents if str(p) != "."}


def entries(pairs):
    """NAME=FILE pairs as (name, path), in name order, with each folder the
    names hold before its first entry."""
    files = {}
    for pair in pairs:
        name, path = pair.split("=", 1)
        files[name] = Path(path)
    listed = [(name + "/", None) for name in folders_of(files)] + list(files.items())
    return sorted(listed)


def write_zip(archive, epoch, listed):
    """LISTED as pack_tar takes it.  Each member has its mode as the tarballs
    give it (in the Unix part of its attributes, for unzip), and a folder
    DOS's folder attribute too."""
    stamp = time.gmtime(max(epoch, 315532800))[:6]   # a ZIP's times start in 1980
    with zipfile.ZipFile(archive, "w") as z:
        for name, path, content, *given_mode in listed:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3   # Unix: the mode bits below are read
            if path is None and content is None:
                info.external_attr = (stat.S_IFDIR | EXECUTABLE) << 16 | 0x10
                z.writestr(info, b"")
                continue
            info.external_attr = (stat.S_IFREG | entry_mode(path, given_mode)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, content if content is not None else path.read_bytes(),
                       compresslevel=9)


def pack_zip(archive, epoch, pairs):
    write_zip(archive, epoch, [(name, path, None) for name, path in entries(pairs)])


def pack_tar(archive, epoch, listed):
    """LISTED: (name, path or None, bytes or None, and optionally the mode of
    those bytes) in order; with neither path nor bytes, a folder."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, content, *given_mode in listed:
            info = tarfile.TarInfo(name.rstrip("/"))
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if path is None and content is None:
                info.type = tarfile.DIRTYPE
                info.mode = EXECUTABLE
                tar.addfile(info)
                continue
            data = content if content is not None else path.read_bytes()
            info.size = len(data)
            info.mode = entry_mode(path, given_mode)
            tar.addfile(info, io.BytesIO(data))
    with open(archive, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as gz:
            gz.write(buffer.getvalue())


def committed_files(root):
    """The files of the commit in ROOT, a git clone, as git holds them:
    {name: (bytes, mode)}, 0755 for what git records as 100755."""
    tree = subprocess.run(["git", "-C", str(root), "ls-tree", "-r", "-z", "HEAD"], check=True,
                          stdout=subprocess.PIPE).stdout.decode().split("\0")
    blobs = []
    for line in tree:
        if line:
            info, name = line.split("\t", 1)
            git_mode, kind, blob = info.split()
            if kind == "blob" and name not in GENERATED:
                blobs.append((name, blob, EXECUTABLE if git_mode == "100755" else REGULAR))
    contents = subprocess.run(["git", "-C", str(root), "cat-file", "--batch"], check=True,
                              input="".join(blob + "\n" for _, blob, _ in blobs).encode(),
                              stdout=subprocess.PIPE).stdout
    files, at = {}, 0
    for name, _, mode in blobs:
        header_end = contents.index(b"\n", at)
        size = int(contents[at:header_end].split()[2])
        files[name] = (contents[header_end + 1:header_end + 1 + size], mode)
        at = header_end + 1 + size + 1   # the blob, then its line end
    return files


def source_files(root):
    """The source tree's files as {name: (bytes or None, mode or None)}: the
    commit's, in a clone; its MANIFEST's, read from the tree, in an unpacked
    source archive."""
    if (root / ".git").exists():
        return committed_files(root)
    manifest = root / "MANIFEST"
    if not manifest.exists():
        sys.exit("pack.py: %s is neither a git clone nor an unpacked source archive" % root)
    return {line: (None, None) for line in manifest.read_text().splitlines() if line}


# The two files a source archive carries besides the tree's own.
GENERATED = ("MANIFEST", "SOURCE_DATE_EPOCH")


def pack_source(archive, epoch, root, prefix, write=None):
    root = Path(root)
    files = source_files(root)
    names = sorted(files)
    manifest = "".join(name + "\n" for name in names).encode()
    listed = [(prefix + "/", None, None)]
    listed += [(prefix + "/" + name, None, data) for name, data in
               (("MANIFEST", manifest), ("SOURCE_DATE_EPOCH", b"%d\n" % epoch))]
    listed += [(prefix + "/" + folder + "/", None, None) for folder in folders_of(names)]
    for name in names:
        content, mode = files[name]
        if content is None:
            listed.append((prefix + "/" + name, root / name, None))
        else:
            listed.append((prefix + "/" + name, None, content, mode))
    (write or pack_tar)(archive, epoch, sorted(listed, key=lambda entry: entry[0]))


def glibc_needed(program, objdump):
    """The highest GLIBC_ version among PROGRAM's dynamic symbols."""
    symbols = subprocess.run([objdump, "-T", str(program)], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
    versions = {tuple(int(n) for n in v.split(".")) for v in re.findall(r"GLIBC_([\d.]+)", symbols)}
    if not versions:
        sys.exit("pack.py: %s needs no versioned C library symbol" % program)
    return ".".join(str(n) for n in max(versions))


def pack_deb(package, epoch, root, control, architecture, objdump):
    root = Path(root)
    for path in [root] + sorted(root.rglob("*")):
        path.chmod(EXECUTABLE if path.is_dir() else mode_of(path))
    files = sorted(p for p in root.rglob("*") if p.is_file())
    # As dpkg-gencontrol counts it: each file in KiB, rounded up, and one
    # KiB for every other object, each folder and the root among them.
    folders = [root] + [p for p in root.rglob("*") if p.is_dir()]
    installed_kib = sum((p.stat().st_size + 1023) // 1024 for p in files) + len(folders)
    debian = root / "DEBIAN"
    debian.mkdir(mode=EXECUTABLE)
    fields = Path(control).read_text().rstrip("\n").split("\n")
    at = next(i for i, line in enumerate(fields) if line.startswith("Description:"))
    fields[at:at] = ["Architecture: %s" % architecture, "Installed-Size: %d" % installed_kib,
                     "Depends: libc6 (>= %s)" % glibc_needed(root / "usr/bin/korval", objdump)]
    (debian / "control").write_text("\n".join(fields) + "\n")
    (debian / "md5sums").write_text("".join(
        "%s  %s\n" % (hashlib.md5(p.read_bytes()).hexdigest(), p.relative_to(root)) for p in files))
    for path in [debian] + sorted(debian.iterdir()):
        path.chmod(EXECUTABLE if path.is_dir() else REGULAR)
    # Every time set last, DEBIAN/ made: making it changed the root's.
    for path in [root] + sorted(root.rglob("*")):
        os.utime(path, (epoch, epoch), follow_symlinks=False)
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", str(root), str(package)],
                   check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))


def write_sums(folder):
    """FOLDER/SHA256SUMS: a line for each file, those in its folders too
    (named folder/file, as sha256sum -c reads them), in name order."""
    folder = Path(folder)
    names = sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*")
                   if path.is_file())
    lines = ["%s  %s\n" % (hashlib.sha256((folder / name).read_bytes()).hexdigest(), name)
             for name in names if name != "SHA256SUMS"]
    (folder / "SHA256SUMS").write_text("".join(lines))


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command in ("zip", "tar", "source", "source-zip", "deb") and (len(argv) < 4 or
                                                                   argv[3] == ""):
        sys.exit("pack.py: no time of the source: set SOURCE_DATE_EPOCH, or build from a git "
                 "clone or an unpacked source archive")
    if command == "zip":
        pack_zip(argv[2], int(argv[3]), argv[4:])
    elif command == "tar":
        pack_tar(argv[2], int(argv[3]),
                 [(name, path, None) for name, path in entries(argv[4:])])
    elif command == "source":
        pack_source(argv[2], int(argv[3]), argv[4], argv[5])
    elif command == "source-zip":
        pack_source(argv[2], int(argv[3]), argv[4], argv[5], write_zip)
    elif command == "deb":
        pack_deb(argv[2], int(argv[3]), argv[4], argv[5], argv[6], argv[7])
    elif command == "sums":
        write_sums(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
