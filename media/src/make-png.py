#!/usr/bin/env python3
"""Draws the program's PNG images: the two 16 x 16 status lights and the 100 x 100 logo.

Standard library only, so the images can be remade anywhere:
    python3 media/src/make-png.py media
"""
import math
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x + 0.5, y + 0.5))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(inside, x, y, samples=4):
    """Fraction of a pixel around (x, y) that lies inside a shape, for smooth edges."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x - 0.5 + (i + 0.5) / samples, y - 0.5 + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def blend(colour, alpha):
    r, g, b = colour
    return bytes((r, g, b, int(round(255 * alpha))))


def octagon(cx, cy, radius):
    corners = [(cx + radius * math.cos(math.pi / 8 + k * math.pi / 4),
                cy + radius * math.sin(math.pi / 8 + k * math.pi / 4)) for k in range(8)]
    def inside(x, y):
        for k in range(8):
            (x1, y1), (x2, y2) = corners[k], corners[(k + 1) % 8]
            if (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1) < 0:
                return False
        return True
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def status_light(shape, rim, face):
    outer = shape(8, 8, 7.5)
    inner = shape(8, 8, 6.0)
    def pixel(x, y):
        a = coverage(outer, x, y)
        if a == 0:
            return bytes(4)
        # A lighter spot up and left gives the light some depth.
        if coverage(inner, x, y) > 0.5:
            d = math.hypot(x - 6, y - 6) / 8
            colour = tuple(min(255, int(c + (255 - c) * max(0.0, 0.45 - d))) for c in face)
            return blend(colour, a)
        return blend(rim, a)
    return pixel


def logo():
    """A dark blue disc with a telescope tube on a tripod and a few stars."""
    disc = circle(50, 50, 49)
    stars = [(24, 26, 2.2), (70, 18, 1.8), (80, 40, 1.4), (36, 14, 1.2), (58, 30, 1.0)]
    def tube(x, y):
        # A rectangle rotated by 30 degrees around (50, 48).
        ang = math.radians(-30)
        u = (x - 50) * math.cos(ang) - (y - 48) * math.sin(ang)
        v = (x - 50) * math.sin(ang) + (y - 48) * math.cos(ang)
        return -26 <= u <= 22 and -6 <= v <= 6
    def leg(x0, y0, x1, y1, width):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width
        return inside
    legs = [leg(50, 52, 30, 90, 2.2), leg(50, 52, 70, 90, 2.2), leg(50, 52, 50, 92, 2.2)]
    def pixel(x, y):
        a = coverage(disc, x, y)
        if a == 0:
            return bytes(4)
        shade = 0.6 + 0.4 * (1 - y / 100)
        colour = (int(20 * shade), int(40 * shade), int(110 * shade))
        if coverage(tube, x, y) > 0.5:
            colour = (230, 232, 240)
        elif any(coverage(l, x, y) > 0.5 for l in legs):
            colour = (190, 195, 210)
        else:
            for sx, sy, sr in stars:
                if (x - sx) ** 2 + (y - sy) ** 2 <= sr ** 2:
                    colour = (255, 236, 140)
        return blend(colour, a)
    return pixel


if __name__ == "__main__":
    media = sys.argv[1] if len(sys.argv) > 1 else "media"
    write_png(f"{media}/icons/red.png", 16, 16, status_light(octagon, (140, 0, 0), (220, 20, 20)))
    write_png(f"{media}/icons/green.png", 16, 16, status_light(circle, (0, 110, 0), (20, 200, 40)))
    write_png(f"{media}/images/indi_logo.png", 100, 100, logo())
