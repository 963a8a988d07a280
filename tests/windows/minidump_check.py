#!/usr/bin/env python3
"""Reads a minidump's header and streams: minidump_check.py <file> <exception code, hex>.

Fails unless the file is a minidump ("MDMP", its version) whose stream directory lies in the file
and holds a thread list, a module list and an exception stream; the exception is the one expected
and happened on a thread of the list. Prints what it found.
"""
import struct
import sys

MINIDUMP_VERSION = 0xA793
STREAM_NAMES = {3: "ThreadList", 4: "ModuleList", 5: "MemoryList", 6: "Exception",
                7: "SystemInfo", 14: "UnloadedModuleList", 15: "MiscInfo",
                16: "MemoryInfoList", 17: "ThreadInfoList"}


def fail(text):
    print(f"minidump_check: {text}", file=sys.stderr)
    sys.exit(1)


def main(path, expected_code):
    data = open(path, "rb").read()
    if len(data) < 32:
        fail(f"{path}: {len(data)} bytes, no header")
    signature, version, count, directory, _, _, _ = struct.unpack_from("<4sIIIIIQ", data)
    if signature != b"MDMP":
        fail(f"{path}: signature {signature!r}")
    if version & 0xFFFF != MINIDUMP_VERSION:
        fail(f"{path}: version {version:#x}")
    if directory + 12 * count > len(data):
        fail(f"{path}: stream directory past the end")
    streams = {}
    for index in range(count):
        kind, size, rva = struct.unpack_from("<III", data, directory + 12 * index)
        if kind == 0:
            continue  # an unused entry
        if rva + size > len(data):
            fail(f"{path}: stream {kind} past the end")
        streams[kind] = (rva, size)
    for kind in (3, 4, 6):
        if kind not in streams:
            fail(f"{path}: no {STREAM_NAMES[kind]} stream among {sorted(streams)}")

    rva, size = streams[3]
    (threads,) = struct.unpack_from("<I", data, rva)
    if threads == 0 or 4 + 48 * threads > size:
        fail(f"{path}: thread list of {threads} threads in {size} bytes")
    thread_ids = {struct.unpack_from("<I", data, rva + 4 + 48 * i)[0] for i in range(threads)}
    rva, size = streams[4]
    (modules,) = struct.unpack_from("<I", data, rva)
    if modules == 0 or 4 + 108 * modules > size:
        fail(f"{path}: module list of {modules} modules in {size} bytes")
    rva, size = streams[6]
    thread, _, code = struct.unpack_from("<III", data, rva)
    if code != expected_code:
        fail(f"{path}: exception {code:#010x}, not {expected_code:#010x}")
    if thread not in thread_ids:
        fail(f"{path}: exception on thread {thread}, not in the thread list")
    names = ", ".join(STREAM_NAMES.get(kind, str(kind)) for kind in sorted(streams))
    print(f"minidump: {threads} threads, {modules} modules, exception 0x{code:08X}; streams: {names}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        fail("usage: minidump_check.py <file> <exception code, hex>")
    main(sys.argv[1], int(sys.argv[2], 16))
