#!/usr/bin/env python3
"""Packs the release files so that the same inputs give the same bytes on
any machine: every entry's time SOURCE_DATE_EPOCH, the entries in name
order, no owner, the modes fixed (0755 for programs and folders, 0644 for
the rest), whatever the umask, the time zone or the user.

  pack.py zip ARCHIVE EPOCH NAME=FILE...       a ZIP of those entries
  pack.py tar ARCHIVE EPOCH NAME=FILE...       a gzip'd tar of them
  pack.py source ARCHIVE EPOCH ROOT PREFIX     the source tree's files (its
                                               git files, or its MANIFEST),
                                               with MANIFEST and SOURCE_DATE_EPOCH
  pack.py sums FOLDER                          FOLDER/SHA256SUMS of its files
"""

import gzip
import hashlib
import io
import os
import subprocess
import sys
import tarfile
import time
import zipfile
from pathlib import Path, PurePosixPath

EXECUTABLE = 0o755
REGULAR = 0o644


def mode_of(path):
    return EXECUTABLE if os.access(path, os.X_OK) else REGULAR


def entries(pairs):
    """NAME=FILE pairs as (name, path), in name order, with each folder the
    names hold before its first entry."""
    files = {}
    for pair in pairs:
        name, path = pair.split("=", 1)
        files[name] = Path(path)
    folders = {str(p) for name in files for p in PurePosixPath(name).parents if str(p) != "."}
    listed = [(name + "/", None) for name in folders] + list(files.items())
    return sorted(listed)


def pack_zip(archive, epoch, pairs):
    stamp = time.gmtime(max(epoch, 315532800))[:6]   # a ZIP's times start in 1980
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path in entries(pairs):
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 0   # DOS: no Unix owner or mode bits
            if path is None:
                info.external_attr = 0x10   # the DOS folder attribute
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, path.read_bytes())


def pack_tar(archive, epoch, listed):
    """LISTED: (name, path or None for a folder, bytes or None) in order."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, content in listed:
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
            info.mode = REGULAR if path is None else mode_of(path)
            tar.addfile(info, io.BytesIO(data))
    with open(archive, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as gz:
            gz.write(buffer.getvalue())


def source_files(root):
    """The source tree's files: git's, in a clone; its MANIFEST's, in an
    unpacked source archive."""
    if (root / ".git").exists():
        listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True,
                                stdout=subprocess.PIPE).stdout.decode().split("\0")
        return sorted(name for name in listed if name and name not in GENERATED)
    manifest = root / "MANIFEST"
    if not manifest.exists():
        sys.exit("pack.py: %s is neither a git clone nor an unpacked source archive" % root)
    return sorted(line for line in manifest.read_text().splitlines() if line)


# The two files a source archive carries besides the tree's own.
GENERATED = ("MANIFEST", "SOURCE_DATE_EPOCH")


def pack_source(archive, epoch, root, prefix):
    root = Path(root)
    names = source_files(root)
    manifest = "".join(name + "\n" for name in names).encode()
    listed = [(prefix + "/", None, None)]
    listed += [(prefix + "/" + name, None, data) for name, data in
               (("MANIFEST", manifest), ("SOURCE_DATE_EPOCH", b"%d\n" % epoch))]
    folders = {str(p) for name in names for p in PurePosixPath(name).parents if str(p) != "."}
    listed += [(prefix + "/" + folder + "/", None, None) for folder in folders]
    listed += [(prefix + "/" + name, root / name, None) for name in names]
    pack_tar(archive, epoch, sorted(listed, key=lambda entry: entry[0]))


def write_sums(folder):
    folder = Path(folder)
    lines = []
    for path in sorted(folder.iterdir()):
        if path.is_file() and path.name != "SHA256SUMS":
            lines.append("%s  %s\n" % (hashlib.sha256(path.read_bytes()).hexdigest(), path.name))
    (folder / "SHA256SUMS").write_text("".join(lines))


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "zip":
        pack_zip(argv[2], int(argv[3]), argv[4:])
    elif command == "tar":
        pack_tar(argv[2], int(argv[3]),
                 [(name, path, None) for name, path in entries(argv[4:])])
    elif command == "source":
        pack_source(argv[2], int(argv[3]), argv[4], argv[5])
    elif command == "sums":
        write_sums(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
