#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Renders the application icon's PNG sizes from its SVG.

Standard library only, so the PNGs can be remade anywhere and come out byte for byte
the same:
    python3 packaging/icons/render-icons.py packaging/icons

This is a small rasteriser for the few SVG features the icon uses (circle, rect,
polygon, line with round or butt caps, rotate/translate/scale, solid colours and
vertical or horizontal user-space linear gradients). Anything else is refused rather
than drawn wrongly. media/src/render-media.py imports render() and write_png() to draw
the program's own images the same way.
"""
import math
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG_NAME = "sc-apps-org.telvane.Telvane.svg"
PNG_NAME = "{size}-apps-org.telvane.Telvane.png"
SIZES = (16, 22, 32, 48, 64, 128)
NS = "{http://www.w3.org/2000/svg}"


# --- affine transforms as (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f --------

IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def multiply(m, n):
    """The transform that applies n first, then m."""
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return (a * p + c * q, b * p + d * q, a * r + c * s, b * r + d * s,
            a * t + c * u + e, b * t + d * u + f)


def invert(m):
    a, b, c, d, e, f = m
    det = a * d - b * c
    return (d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det)


def apply(m, x, y):
    a, b, c, d, e, f = m
    return a * x + c * y + e, b * x + d * y + f


def parse_transform(text):
    m = IDENTITY
    text = (text or "").strip()
    while text:
        name, _, rest = text.partition("(")
        args_text, _, text = rest.partition(")")
        args = [float(v) for v in args_text.replace(",", " ").split()]
        name = name.strip()
        if name == "translate":
            tx, ty = (args + [0.0])[:2]
            step = (1.0, 0.0, 0.0, 1.0, tx, ty)
        elif name == "scale":
            sx, sy = (args + args)[:2]
            step = (sx, 0.0, 0.0, sy, 0.0, 0.0)
        elif name == "rotate":
            angle = math.radians(args[0])
            cx, cy = (args[1], args[2]) if len(args) == 3 else (0.0, 0.0)
            cos, sin = math.cos(angle), math.sin(angle)
            step = (cos, sin, -sin, cos, cx - cos * cx + sin * cy, cy - sin * cx - cos * cy)
        else:
            raise ValueError(f"unsupported transform {name!r}")
        m = multiply(m, step)
        text = text.strip().lstrip(",").strip()
    return m


# --- paint -------------------------------------------------------------------------------


def parse_colour(text):
    text = text.strip()
    if len(text) == 7 and text.startswith("#"):
        return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
    raise ValueError(f"unsupported colour {text!r}")


def read_gradients(root):
    gradients = {}
    for g in root.iter(NS + "linearGradient"):
        if g.get("gradientUnits") != "userSpaceOnUse":
            raise ValueError("gradients must use userSpaceOnUse")
        stops = []
        for stop in g.findall(NS + "stop"):
            colour = parse_colour(stop.get("stop-color"))
            stops.append((float(stop.get("offset")), colour + (float(stop.get("stop-opacity", "1")),)))
        ends = tuple(float(g.get(k)) for k in ("x1", "y1", "x2", "y2"))
        gradients[g.get("id")] = (ends, stops)
    return gradients


def paint(fill, opacity, gradients):
    """A function from a user-space point to (r, g, b, alpha), or None for no paint."""
    if fill is None or fill == "none":
        return None
    if fill.startswith("url(#"):
        (x1, y1, x2, y2), stops = gradients[fill[5:-1]]
        dx, dy = x2 - x1, y2 - y1
        length2 = dx * dx + dy * dy

        def at(x, y):
            t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
            for (o0, c0), (o1, c1) in zip(stops, stops[1:]):
                if t <= o1:
                    k = 0.0 if o1 == o0 else max(0.0, (t - o0) / (o1 - o0))
                    break
            else:
                (o0, c0), (o1, c1), k = stops[-1], stops[-1], 0.0
            r, g, b, a = (c0[i] + (c1[i] - c0[i]) * k for i in range(4))
            return r, g, b, a * opacity
        return at
    r, g, b = parse_colour(fill)
    return lambda x, y: (r, g, b, opacity)


# --- shapes: an inside test and a bounding box, both in the element's user space ----------


def circle(el):
    cx, cy, r = (float(el.get(k)) for k in ("cx", "cy", "r"))
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)


def rect(el):
    if el.get("rx") or el.get("ry"):
        raise ValueError("rounded rectangles are not supported")
    x0, y0 = float(el.get("x", "0")), float(el.get("y", "0"))
    x1, y1 = x0 + float(el.get("width")), y0 + float(el.get("height"))
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1), (x0, y0, x1, y1)


def polygon(el):
    values = [float(v) for v in el.get("points").replace(",", " ").split()]
    pts = list(zip(values[0::2], values[1::2]))
    edges = list(zip(pts, pts[1:] + pts[:1]))

    def inside(x, y):  # non-zero winding
        winding = 0
        for (xa, ya), (xb, yb) in edges:
            side = (xb - xa) * (y - ya) - (yb - ya) * (x - xa)
            if ya <= y < yb and side > 0:
                winding += 1
            elif yb <= y < ya and side < 0:
                winding -= 1
        return winding != 0
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def line_stroke(el, width):
    x0, y0, x1, y1 = (float(el.get(k)) for k in ("x1", "y1", "x2", "y2"))
    cap = el.get("stroke-linecap", "butt")
    if cap not in ("butt", "round"):
        raise ValueError(f"unsupported line cap {cap!r}")
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    half = width / 2

    def inside(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / length2
        if cap == "butt" and not 0 <= t <= 1:
            return False
        t = max(0.0, min(1.0, t))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= half * half
    return inside, (min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half)


SHAPES = {"circle": circle, "rect": rect, "polygon": polygon}
SKIPPED = {"title", "desc", "defs", "linearGradient", "stop"}


def collect(el, matrix, opacity, gradients, out):
    """Flattens the drawing into (inside, bbox, user-to-device matrix, paint) in paint order."""
    for child in el:
        if not isinstance(child.tag, str):
            continue
        tag = child.tag[len(NS):] if child.tag.startswith(NS) else child.tag
        if tag in SKIPPED:
            continue
        m = multiply(matrix, parse_transform(child.get("transform")))
        o = opacity * float(child.get("opacity", "1"))
        if tag == "g":
            collect(child, m, o, gradients, out)
        elif tag in SHAPES:
            if child.get("stroke", "none") != "none":
                raise ValueError(f"strokes on {tag} are not supported")
            fill = paint(child.get("fill", "#000000"), o * float(child.get("fill-opacity", "1")), gradients)
            if fill:
                inside, box = SHAPES[tag](child)
                out.append((inside, box, m, fill))
        elif tag == "line":
            stroke = paint(child.get("stroke"), o * float(child.get("stroke-opacity", "1")), gradients)
            if stroke:
                inside, box = line_stroke(child, float(child.get("stroke-width", "1")))
                out.append((inside, box, m, stroke))
        else:
            raise ValueError(f"unsupported element {tag!r}")


def render(svg_path, size):
    root = ET.parse(svg_path).getroot()
    vx, vy, vw, vh = (float(v) for v in root.get("viewBox").replace(",", " ").split())
    to_device = (size / vw, 0.0, 0.0, size / vh, -vx * size / vw, -vy * size / vh)
    shapes = []
    collect(root, to_device, 1.0, read_gradients(root), shapes)

    # Premultiplied RGBA, composited shape by shape with "source over".
    canvas = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    n = 8 if size < 64 else 4
    offsets = [(i + 0.5) / n for i in range(n)]
    for inside, (bx0, by0, bx1, by1), m, fill in shapes:
        back = invert(m)
        corners = [apply(m, x, y) for x in (bx0, bx1) for y in (by0, by1)]
        px0 = max(0, int(math.floor(min(c[0] for c in corners))))
        py0 = max(0, int(math.floor(min(c[1] for c in corners))))
        px1 = min(size, int(math.ceil(max(c[0] for c in corners))))
        py1 = min(size, int(math.ceil(max(c[1] for c in corners))))
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(*apply(back, px + ox, py + oy)):
                            hits += 1
                if not hits:
                    continue
                r, g, b, a = fill(*apply(back, px + 0.5, py + 0.5))
                a *= hits / (n * n)
                dst = canvas[py * size + px]
                keep = 1.0 - a
                dst[0] = r / 255 * a + dst[0] * keep
                dst[1] = g / 255 * a + dst[1] * keep
                dst[2] = b / 255 * a + dst[2] * keep
                dst[3] = a + dst[3] * keep

    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for px in range(size):
            r, g, b, a = canvas[py * size + px]
            if a <= 0:
                rows.extend(bytes(4))
            else:
                rows.extend(int(round(min(1.0, v / a) * 255)) for v in (r, g, b))
                rows.append(int(round(min(1.0, a) * 255)))
    return bytes(rows)


def write_png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[2] if len(sys.argv) > 2 else source
    for size in SIZES:
        write_png(os.path.join(target, PNG_NAME.format(size=size)), size,
                  render(os.path.join(source, SVG_NAME), size))
