#!/usr/bin/python3
"""Checks a list file's container with an independent reader (Debian's olefile module).

    check_compound_olefile.py LIST_FILE HEADER_BYTES_FILE CONTENTS_BYTES_FILE

Passes (exit 0) when LIST_FILE is a compound file without structural defects, version 3 with
512-byte sectors and 64-byte mini sectors, no class identifier on its root, whose root storage
holds exactly the streams "Header" and "Contents" and nothing else, with the bytes of the two
other files. Otherwise prints what differs and exits 1 (2 when olefile is not installed).
"""

import sys

try:
    import olefile
except ImportError:
    print("the Python module olefile is not installed (Debian package python3-olefile)")
    sys.exit(2)


def main():
    path, header_path, contents_path = sys.argv[1:4]
    with open(header_path, "rb") as f:
        want_header = f.read()
    with open(contents_path, "rb") as f:
        want_contents = f.read()

    problems = []
    # Any defect olefile notices, even one it could read past, fails the check.
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_POTENTIAL)
    try:
        if ole.dll_version != 3 or ole.sector_size != 512 or ole.mini_sector_size != 64:
            problems.append("version %d, sector %d, mini sector %d"
                            % (ole.dll_version, ole.sector_size, ole.mini_sector_size))
        if ole.root.clsid != "":
            problems.append("root class identifier %s" % ole.root.clsid)
        entries = sorted(ole.listdir(streams=True, storages=True))
        if entries != [["Contents"], ["Header"]]:
            problems.append("root storage holds %r" % entries)
        for name, want in (("Header", want_header), ("Contents", want_contents)):
            if ole.exists(name) and ole.get_type(name) == olefile.STGTY_STREAM:
                got = ole.openstream(name).read()
                if got != want:
                    problems.append("%s: %d bytes read, %d expected, first difference at %d"
                                    % (name, len(got), len(want),
                                       next((i for i, (a, b) in enumerate(zip(got, want))
                                             if a != b), min(len(got), len(want)))))
            else:
                problems.append("no stream %s" % name)
    finally:
        ole.close()

    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
