#!/usr/bin/env python3
"""Writes examples/input.png, the colourful picture the example scenes use.

Procedural so that it can be made again anywhere with the standard library
alone: a diagonal sunset gradient, soft coloured discs, a striped band and a
checkered floor give the blobs plenty of colour and edges to refract.
"""
import math
import pathlib
import struct
import zlib

WIDTH, HEIGHT = 480, 270


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


DISCS = [  # centre x, centre y, radius, colour
    (110, 90, 55, (1.00, 0.82, 0.20)),
    (250, 70, 40, (0.95, 0.30, 0.45)),
    (370, 120, 65, (0.25, 0.85, 0.75)),
    (190, 175, 35, (0.55, 0.40, 0.95)),
]


def pixel(x, y):
    u, v = x / (WIDTH - 1), y / (HEIGHT - 1)
    sky = mix((0.10, 0.15, 0.45), (0.98, 0.55, 0.30), smoothstep(0.0, 1.0, 0.6 * u + 0.7 * v))
    colour = sky
    for cx, cy, r, disc in DISCS:
        d = math.hypot(x - cx, y - cy)
        colour = mix(colour, disc, 1.0 - smoothstep(r - 3.0, r + 3.0, d))
    # A wavy band of stripes across the middle.
    band = 1.0 - smoothstep(10.0, 14.0, abs(y - 140 - 12 * math.sin(x / 40.0)))
    stripe = 0.5 + 0.5 * math.sin(x / 6.0)
    colour = mix(colour, mix((0.05, 0.05, 0.10), (1.0, 1.0, 1.0), stripe), band * 0.8)
    # A checkered floor fading in at the bottom.
    if y > 200:
        check = ((x // 24) + (y // 12)) % 2
        floor = (0.85, 0.85, 0.80) if check else (0.20, 0.22, 0.30)
        colour = mix(colour, floor, smoothstep(200.0, 230.0, y) * 0.9)
    return bytes(min(255, max(0, round(c * 255))) for c in colour)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT)]
    target = pathlib.Path(__file__).resolve().parent.parent / "examples" / "input.png"
    target.write_bytes(png(WIDTH, HEIGHT, rows))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
