#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files' names and contents.

Usage: scripts/write-zip.py OUT.zip ROOT EPOCH

Every file under ROOT goes in, named by its path relative to ROOT's parent (so the archive
unpacks into one folder named like ROOT), in sorted order, with the time EPOCH (seconds since
1970; zip cannot store times before 1980, so earlier ones become 1980-01-01), mode 0644 and no
extra fields.
"""

import os
import sys
import time
import zipfile

ZIP_EARLIEST = (1980, 1, 1, 0, 0, 0)
FILE_MODE = 0o100644


def entry_time(epoch):
    stamp = time.gmtime(epoch)[:6]
    return max(stamp, ZIP_EARLIEST)


def files_under(root):
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders.sort()
        for name in names:
            found.append(os.path.join(folder, name))
    return sorted(found, key=lambda path: os.path.relpath(path, root).split(os.sep))


def main(argv):
    if len(argv) != 4:
        print("usage: write-zip.py OUT.zip ROOT EPOCH", file=sys.stderr)
        return 2
    out, root, epoch = argv[1], os.path.normpath(argv[2]), int(argv[3])
    base = os.path.dirname(root)
    stamp = entry_time(epoch)
    with zipfile.ZipFile(out, "w") as archive:
        for path in files_under(root):
            name = os.path.relpath(path, base).replace(os.sep, "/")
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read as one
            info.external_attr = FILE_MODE << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
