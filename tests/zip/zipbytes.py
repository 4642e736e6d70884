"""Archives built byte by byte from record fields, for the library's end-to-end tests.

Only a fixture for tests that hand the library old or damaged archives: every archive the library
itself writes is checked with readers (zipfile reading, 7z t), never made with a Zip writer.
"""

import struct
import zlib
from dataclasses import dataclass, field


@dataclass
class Member:
    name: str  # with slashes
    data: bytes
    method: int = 0  # only recorded: data is stored as given
    flags: int = 0
    descriptor: bool = False  # a data descriptor follows the data
    sizes_in_local: bool = True  # with a descriptor: sizes also in the local header
    local_extra: bytes = b""
    central_extra: bytes = b""
    comment: bytes = b""
    dos_time: int = 0xA000
    dos_date: int = 0x5B96
    version_needed: int = 10
    external_attributes: int = 0


@dataclass
class Layout:
    local_at: list = field(default_factory=list)
    central_at: list = field(default_factory=list)
    directory_at: int = 0
    end_at: int = 0


def build(members, comment=b""):
    """Returns (archive bytes, Layout)."""
    out = bytearray()
    lay = Layout()
    for m in members:
        lay.local_at.append(len(out))
        crc = zlib.crc32(m.data)
        flags = m.flags | (8 if m.descriptor else 0)
        zero = m.descriptor and not m.sizes_in_local
        name = m.name.encode("cp437")
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, m.version_needed, flags, m.method, m.dos_time, m.dos_date,
                           0 if zero else crc, 0 if zero else len(m.data), 0 if zero else len(m.data), len(name),
                           len(m.local_extra))
        out += name + m.local_extra + m.data
        if m.descriptor:
            out += struct.pack("<IIII", 0x08074B50, crc, len(m.data), len(m.data))
    lay.directory_at = len(out)
    for m, at in zip(members, lay.local_at):
        lay.central_at.append(len(out))
        name = m.name.encode("cp437")
        out += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x0B14, m.version_needed, m.flags | (8 if m.descriptor else 0),
                           m.method, m.dos_time, m.dos_date, zlib.crc32(m.data), len(m.data), len(m.data), len(name),
                           len(m.central_extra), len(m.comment), 0, 0, m.external_attributes, at)
        out += name + m.central_extra + m.comment
    lay.end_at = len(out)
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), lay.end_at - lay.directory_at,
                       lay.directory_at, len(comment))
    out += comment
    return bytes(out), lay
