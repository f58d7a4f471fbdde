#!/usr/bin/env python3
"""Writes the compound-file fixtures of the container tests (standard library only).

    python3 make_compound_fixtures.py [output folder]   (default: the folder of this script)

A small MS-CFB writer of its own, independent of the library the program uses, so that the
reader is tested against files it did not write: version 4 with 4096-byte sectors, directory
entries in another order, extra streams and storages, a class identifier on the root.

Stream contents follow two patterns that the tests rebuild:
    header_bytes(tag)  = tag (ASCII) padded with zero bytes to 30 bytes
    pattern_bytes(n, seed) = bytes((i * 31 + seed) % 251 for i in range(n))
"""

import os
import struct
import sys

FREESECT = 0xFFFFFFFF
ENDOFCHAIN = 0xFFFFFFFE
FATSECT = 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
MINI_CUTOFF = 4096
MINI_SECTOR = 64
SIGNATURE = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1])


def header_bytes(tag):
    data = tag.encode("ascii")
    assert len(data) <= 30
    return data + bytes(30 - len(data))


def pattern_bytes(n, seed):
    return bytes((i * 31 + seed) % 251 for i in range(n))


class Stream:
    def __init__(self, name, data):
        self.name, self.data = name, data


class Storage:
    def __init__(self, name, children, clsid=bytes(16)):
        self.name, self.children, self.clsid = name, children, clsid


def cfb_key(name):
    # Sibling order of a compound file: shorter names first, then by upper-cased characters.
    return (len(name), name.upper())


def build(root_children, version=3, root_clsid=bytes(16), entry_order=None):
    """Answers the bytes of a compound file whose root storage holds `root_children`.

    entry_order: optional list of names fixing the order of the root's children in the
    directory array (the tree stays a valid search tree whatever the order)."""
    sector = 512 if version == 3 else 4096
    shift = 9 if version == 3 else 12

    # Directory entries: [name, type, clsid, data, left, right, child]; the root is entry 0.
    entries = [["Root Entry", 5, root_clsid, None, NOSTREAM, NOSTREAM, NOSTREAM]]

    def add_children(parent_index, children, order=None):
        if order is not None:
            children = sorted(children, key=lambda c: order.index(c.name))
        indices = {}
        for child in children:
            indices[child.name] = len(entries)
            if isinstance(child, Storage):
                entries.append([child.name, 1, child.clsid, None, NOSTREAM, NOSTREAM, NOSTREAM])
            else:
                entries.append([child.name, 2, bytes(16), child.data, NOSTREAM, NOSTREAM,
                                NOSTREAM])
        # A balanced search tree over the siblings.
        ordered = sorted(children, key=lambda c: cfb_key(c.name))

        def tree(lo, hi):
            if lo >= hi:
                return NOSTREAM
            mid = (lo + hi) // 2
            index = indices[ordered[mid].name]
            entries[index][4] = tree(lo, mid)
            entries[index][5] = tree(mid + 1, hi)
            return index

        entries[parent_index][6] = tree(0, len(ordered))
        for child in children:
            if isinstance(child, Storage):
                add_children(indices[child.name], child.children)

    add_children(0, root_children, entry_order)

    # The mini stream holds the streams below the cut-off; the others get whole sectors.
    mini_stream = bytearray()
    mini_fat = []
    starts = {}
    big = []
    for index, entry in enumerate(entries):
        data = entry[3]
        if data is None or len(data) == 0:
            continue
        if len(data) < MINI_CUTOFF:
            first = len(mini_stream) // MINI_SECTOR
            count = (len(data) + MINI_SECTOR - 1) // MINI_SECTOR
            mini_fat += [first + i + 1 for i in range(count - 1)] + [ENDOFCHAIN]
            mini_stream += data + bytes(count * MINI_SECTOR - len(data))
            starts[index] = first
        else:
            big.append(index)

    def sectors_for(nbytes):
        return (nbytes + sector - 1) // sector

    dir_sectors = sectors_for(len(entries) * 128)
    minifat_sectors = sectors_for(len(mini_fat) * 4)
    ministream_sectors = sectors_for(len(mini_stream))
    big_sectors = sum(sectors_for(len(entries[i][3])) for i in big)
    fat_sectors = 1
    while True:
        total = fat_sectors + dir_sectors + minifat_sectors + ministream_sectors + big_sectors
        if fat_sectors * (sector // 4) >= total:
            break
        fat_sectors += 1
    assert fat_sectors <= 109

    fat = [FREESECT] * (fat_sectors * (sector // 4))
    next_sector = 0

    def chain(count):
        nonlocal next_sector
        if count == 0:
            return ENDOFCHAIN
        first = next_sector
        for i in range(count):
            fat[first + i] = first + i + 1 if i + 1 < count else ENDOFCHAIN
        next_sector += count
        return first

    for i in range(fat_sectors):
        fat[i] = FATSECT
    next_sector = fat_sectors
    dir_start = chain(dir_sectors)
    minifat_start = chain(minifat_sectors)
    ministream_start = chain(ministream_sectors)
    for index in big:
        starts[index] = chain(sectors_for(len(entries[index][3])))

    header = bytearray()
    header += SIGNATURE + bytes(16)
    header += struct.pack("<HHHHH", 0x3E, version, 0xFFFE, shift, 6) + bytes(6)
    header += struct.pack("<IIIIIIIII", dir_sectors if version == 4 else 0, fat_sectors,
                          dir_start, 0, MINI_CUTOFF, minifat_start, minifat_sectors,
                          ENDOFCHAIN, 0)
    difat = list(range(fat_sectors)) + [FREESECT] * (109 - fat_sectors)
    header += struct.pack("<109I", *difat)
    assert len(header) == 512
    out = bytearray(header + bytes(sector - 512))

    def pad(data):
        return bytes(data) + bytes(sectors_for(len(data)) * sector - len(data))

    out += pad(struct.pack("<%dI" % len(fat), *fat))

    directory = bytearray()
    for index, (name, kind, clsid, data, left, right, child) in enumerate(entries):
        encoded = name.encode("utf-16-le")
        assert len(encoded) <= 62
        if kind == 5:
            start, size = (ministream_start, len(mini_stream)) if mini_stream else (ENDOFCHAIN, 0)
        elif kind == 1:
            start, size = 0, 0
        else:
            size = len(data)
            start = starts.get(index, ENDOFCHAIN)
        directory += encoded + bytes(64 - len(encoded))
        directory += struct.pack("<HBBIII", len(encoded) + 2, kind, 1, left, right, child)
        directory += clsid + struct.pack("<IQQIQ", 0, 0, 0, start, size)
    while len(directory) % sector:
        directory += bytes(64) + struct.pack("<HBBIII", 0, 0, 0, NOSTREAM, NOSTREAM, NOSTREAM)
        directory += bytes(16) + struct.pack("<IQQIQ", 0, 0, 0, 0, 0)
    out += directory
    if minifat_sectors:
        out += pad(struct.pack("<%dI" % len(mini_fat), *mini_fat))
    if mini_stream:
        out += pad(mini_stream)
    for index in big:
        out += pad(entries[index][3])
    return bytes(out)


SUMMARY = "\x05SummaryInformation"
FIXTURES = {
    # Version 4, 4096-byte sectors: "Header" in the mini stream, "Contents" in whole sectors.
    "compound_v4.td2": lambda: build(
        [Stream("Header", header_bytes("version 4")), Stream("Contents", pattern_bytes(5000, 4))],
        version=4),
    # Another writer's habits: extra streams and a storage beside the two streams (one of them
    # again named "Header"), the entries in another order, a class identifier on the root.
    "compound_extra.td2": lambda: build(
        [Stream(SUMMARY, pattern_bytes(200, 9)),
         Storage("Extra", [Stream("Header", header_bytes("nested")),
                           Stream("Contents", pattern_bytes(10, 8))]),
         Stream("Contents", pattern_bytes(700, 7)),
         Stream("Notes", pattern_bytes(4500, 6)),
         Stream("Header", header_bytes("extra streams"))],
        root_clsid=bytes(range(1, 17)),
        entry_order=["Contents", SUMMARY, "Notes", "Extra", "Header"]),
    "compound_no_contents.td2": lambda: build(
        [Stream("Header", header_bytes("no contents")), Stream(SUMMARY, pattern_bytes(100, 1))]),
    "compound_no_header.td2": lambda: build([Stream("Contents", pattern_bytes(300, 2))]),
    # The names differ from the wanted ones only by case.
    "compound_case.td2": lambda: build(
        [Stream("HEADER", header_bytes("upper case")), Stream("contents", pattern_bytes(50, 3))]),
    # "Header" is a storage, not a stream.
    "compound_header_storage.td2": lambda: build(
        [Storage("Header", [Stream("Header", header_bytes("inside"))]),
         Stream("Contents", pattern_bytes(60, 5))]),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, make in FIXTURES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
