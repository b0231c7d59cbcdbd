#!/usr/bin/env python3
"""Compares the sample format and the samples of two WAV files bit for bit.

Other chunks (a PEAK chunk carries the time of writing, for one) may differ. Exits 1 and names
the first differing sample when the samples differ, 2 when a file is no WAV file.
"""
import struct
import sys


def chunks(path):
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    found = {}
    offset = 12
    while offset + 8 <= len(data):
        name = data[offset : offset + 4]
        (size,) = struct.unpack_from("<I", data, offset + 4)
        found.setdefault(name, data[offset + 8 : offset + 8 + size])
        offset += 8 + size + (size & 1)
    for name in (b"fmt ", b"data"):
        if name not in found:
            raise ValueError(f"{path} has no {name.decode()} chunk")
    return found


def main(argv):
    if len(argv) != 3:
        print("usage: compare-wav-samples.py A.wav B.wav", file=sys.stderr)
        return 2
    try:
        first, second = chunks(argv[1]), chunks(argv[2])
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    if first[b"fmt "] != second[b"fmt "]:
        print("the sample formats differ", file=sys.stderr)
        return 1
    a, b = first[b"data"], second[b"data"]
    if a == b:
        print(f"{len(a)} bytes of samples identical")
        return 0
    block = struct.unpack_from("<H", first[b"fmt "], 12)[0] or 1
    length = min(len(a), len(b))
    differing = next((i for i in range(length) if a[i] != b[i]), length)
    print(
        f"samples differ: {len(a)} and {len(b)} bytes, first difference in frame "
        f"{differing // block}",
        file=sys.stderr,
    )
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
