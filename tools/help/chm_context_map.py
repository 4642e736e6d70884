"""Rewrites the context map of a compiled help file so that each context number names its page.

The compiler we build with (chmcmd of Debian's fp-utils 3.2.2) stores the topic of every context in
#STRINGS with the project folder in front ("/home/.../build/help/drives.html"), which no help viewer
finds inside the file. The strings stay where they are; the context table #IVB is written anew, its
offsets pointing just past the folder part, and stored uncompressed at the end of the file in place
of the compiled one. Only the directory entry of #IVB and the file size in the header change."""
import struct

CHUNK_HEADER = 0x14  # "PMGL", free space, 0, previous chunk, next chunk


def _encint(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _read_encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def _entries(chunk, count):
    """The directory entries of a PMGL chunk as [name, section, offset, length]."""
    pos = CHUNK_HEADER
    out = []
    for _ in range(count):
        size, pos = _read_encint(chunk, pos)
        name = chunk[pos:pos + size].decode("utf-8")
        pos += size
        section, pos = _read_encint(chunk, pos)
        offset, pos = _read_encint(chunk, pos)
        length, pos = _read_encint(chunk, pos)
        out.append([name, section, offset, length])
    return out


def _topic(strings, name):
    """Offset of NAME in STRINGS where it ends a string, alone or after a folder part."""
    pos = 0
    while pos < len(strings):
        end = strings.find(b"\0", pos)
        if end < 0:
            end = len(strings)
        text = strings[pos:end]
        if text == name or text.endswith(b"/" + name):
            return end - len(name)
        pos = end + 1
    return None


def _chunk(header, entries, chunk_size, density):
    """A PMGL chunk holding ENTRIES, with its quick-reference area at the end."""
    body = bytearray()
    starts = []
    for name, section, offset, length in entries:
        starts.append(len(body))
        raw = name.encode("utf-8")
        body += _encint(len(raw)) + raw + _encint(section) + _encint(offset) + _encint(length)
    step = 1 + (1 << density)
    refs = [starts[i] for i in range(step - 1, len(entries), step)]  # offsets from the first entry
    tail = b"".join(struct.pack("<H", r) for r in reversed(refs)) + struct.pack("<H", len(entries))
    free = chunk_size - CHUNK_HEADER - len(body)
    if len(tail) > free:
        raise ValueError("directory chunk overflows")
    chunk = bytearray(header[:CHUNK_HEADER]) + body + bytes(free - len(tail)) + tail
    struct.pack_into("<I", chunk, 4, free)
    return bytes(chunk)


def set_contexts(chm_path, strings, contexts):
    """Gives CHM_PATH a context table mapping each number of CONTEXTS to its page name. STRINGS is the
    file's #STRINGS, where the compiler put each context's topic, with or without a folder in front."""
    table = bytearray()
    for number in sorted(contexts):
        name = contexts[number].encode("utf-8")
        at = _topic(strings, name)
        if at is None:
            raise ValueError("no topic string for context %d (%s)" % (number, contexts[number]))
        table += struct.pack("<II", number, at)
    ivb = struct.pack("<I", len(table)) + bytes(table)

    with open(chm_path, "rb") as f:
        data = bytearray(f.read())
    if data[:4] != b"ITSF" or struct.unpack_from("<I", data, 4)[0] != 3:
        raise ValueError("not a version 3 help file")
    header0, _, directory, _, content0 = struct.unpack_from("<QQQQQ", data, 0x38)
    if data[directory:directory + 4] != b"ITSP":
        raise ValueError("no directory")
    chunk_size, density = struct.unpack_from("<II", data, directory + 0x10)
    chunks = struct.unpack_from("<I", data, directory + 0x2C)[0]
    first = directory + 0x54

    new_offset = len(data) - content0
    for i in range(chunks):
        at = first + i * chunk_size
        chunk = bytes(data[at:at + chunk_size])
        if chunk[:4] != b"PMGL":
            continue
        count = struct.unpack_from("<H", chunk, chunk_size - 2)[0]
        entries = _entries(chunk, count)
        if _chunk(chunk, entries, chunk_size, density) != chunk:
            raise ValueError("directory chunk %d is laid out in an unknown way" % i)
        hits = [e for e in entries if e[0] == "/#IVB"]
        if not hits:
            continue
        hits[0][1:] = [0, new_offset, len(ivb)]
        data[at:at + chunk_size] = _chunk(chunk, entries, chunk_size, density)
        data += ivb
        struct.pack_into("<Q", data, header0 + 8, len(data))
        with open(chm_path, "wb") as f:
            f.write(data)
        return
    raise ValueError("the help file has no context table")
