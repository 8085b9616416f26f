#!/usr/bin/python3
# Writes the seed inputs of the network buffer fuzz target (net_buffer_fuzz) into
# tests/fuzz/corpus/net_buffer_fuzz/: small valid network buffers covering every record type, both
# weight forms and two networks back to back. Run from this directory.
import os
import struct

OUT = os.path.join("..", "..", "fuzz", "corpus", "net_buffer_fuzz")


def rec(t, d):
    return struct.pack("<ii", t, d)


def f(*v):
    return struct.pack("<%df" % len(v), *v)


def net(flag, recs):
    return struct.pack("<bi", flag, len(recs)) + b"".join(recs)


def lstm(i, h, step=0.01):
    K, G = i + h, 4 * h
    return f(*[((k * 7) % 11 - 5) * step for k in range(K * G)]) + f(*[0.1] * G)


def mode0(rows, cols):
    return f(*[0.0] * rows) + f(*[0.01] * rows) + struct.pack("<%dH" % (rows * cols), *[(k * 37) % 65536 for k in range(rows * cols)])


def mode1(rows, cols):
    return f(*[0.01] * rows) + bytes(((k * 13) % 255) for k in range(rows * cols))


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "fc_raw": net(0, [rec(-1, 4), rec(0, 2) + f(1, 2, 3, 4, 5, 6, 7, 8) + f(0.5, -0.5)]),
        "fc_zoneout_compressed": net(1, [rec(-1, 4), rec(3, 2) + mode0(4, 2) + mode0(1, 2),
                                         rec(10, 3) + f(0.1) + mode1(12, 5) + mode0(1, 12)]),
        "mixed": net(0, [rec(-1, 3), rec(1, 4) + lstm(3, 4), rec(7, 4), rec(4, 4) + f(1, 2, 3, 4) + f(*[0] * 12),
                         rec(2, 6), rec(8, 2) + f(0) + f(*[0.2] * 8), rec(6, 3) + f(*[0.1] * 6) + f(0, 0, 0)]),
        "multi_two_networks": net(0, [rec(-1, 2), rec(9, 3) + struct.pack("<ii", 2, 4) + lstm(2, 4) + lstm(4, 3),
                                      rec(11, 2) + f(0.2) + struct.pack("<i", 1) + lstm(3, 2)])
        + net(0, [rec(-1, 2), rec(16, 2) + f(1, 0, 0, 1) + f(0, 0)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as fh:
            fh.write(data)


if __name__ == "__main__":
    main()
