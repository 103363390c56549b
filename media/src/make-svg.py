#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the eight monochrome glyphs, each in a plain and a "-dark" colour.

The glyphs follow the KDE colour-scheme convention: a style block with the id
current-color-scheme whose .ColorScheme-Text colour fills the shape.
    python3 media/src/make-svg.py media/icons
"""
import sys

LIGHT_BACKGROUND_INK = "#232629"
DARK_BACKGROUND_INK = "#eff0f1"

GLYPHS = {
    # name: (view box size, path data)
    "media-playback-start": (32, "M 9 5 L 9 27 L 27 16 Z"),
    "media-playback-stop": (32, "M 7 7 L 25 7 L 25 25 L 7 25 Z"),
    "configure": (32, "M 4 9 L 4 11 L 13 11 L 13 13 L 19 13 L 19 7 L 13 7 L 13 9 Z "
                      "M 21 9 L 21 11 L 28 11 L 28 9 Z "
                      "M 4 21 L 4 23 L 9 23 L 9 21 Z "
                      "M 11 19 L 11 25 L 17 25 L 17 23 L 28 23 L 28 21 L 17 21 L 17 19 Z"),
    "edit-copy": (16, "M 2 1 L 2 11 L 4 11 L 4 3 L 10 3 L 10 1 Z "
                      "M 5 4 L 5 15 L 14 15 L 14 4 Z M 6 5 L 13 5 L 13 14 L 6 14 Z"),
    # A ring open at the upper left, its arrow at the top.
    "view-refresh": (32, "M 16 5 A 11 11 0 1 1 6.474 10.5 L 9.072 12 A 8 8 0 1 0 16 8 Z "
                         "M 16 1.5 L 16 11.5 L 10 6.5 Z"),
}

# The dark copy glyph is drawn on a 24-unit grid.
EDIT_COPY_24 = (24, "M 3 2 L 3 17 L 6 17 L 6 5 L 15 5 L 15 2 Z "
                    "M 8 6 L 8 22 L 21 22 L 21 6 Z M 9.5 7.5 L 19.5 7.5 L 19.5 20.5 L 9.5 20.5 Z")

TEMPLATE = """<!-- SPDX-FileCopyrightText: 2026 The Telvane developers -->
<!-- SPDX-License-Identifier: GPL-2.0-or-later -->
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}" width="{size}" height="{size}">
  <style type="text/css" id="current-color-scheme">
    .ColorScheme-Text {{ color:{ink}; }}
  </style>
  <path class="ColorScheme-Text" style="fill:currentColor; fill-rule:evenodd" d="{path}"/>
</svg>
"""


def write(folder, name, size, path, ink):
    with open(f"{folder}/{name}.svg", "w") as f:
        f.write(TEMPLATE.format(size=size, ink=ink, path=path))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "media/icons"
    for name, (size, path) in GLYPHS.items():
        write(folder, name, size, path, LIGHT_BACKGROUND_INK)
        dark_size, dark_path = EDIT_COPY_24 if name == "edit-copy" else (size, path)
        write(folder, name + "-dark", dark_size, dark_path, DARK_BACKGROUND_INK)
