#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Renders the program's PNG images from their SVG sources in this folder; the logo
is drawn from the application icon's artwork, which is kept once, with the icon.

Uses the application icon's rasteriser (packaging/icons/render-icons.py), so the images
come out byte for byte the same anywhere:
    python3 media/src/render-media.py [OUTPUT_MEDIA_FOLDER]
The output folder defaults to media/ next to this script.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# source in media/src -> (PNG below the media folder, width and height in pixels)
IMAGES = {
    "../../packaging/icons/sc-apps-org.telvane.Telvane.svg": ("images/indi_logo.png", 100),
    "red.svg": ("icons/red.png", 16),
    "green.svg": ("icons/green.png", 16),
    "amber.svg": ("icons/amber.png", 16),
}


def load_rasteriser():
    path = os.path.join(HERE, "..", "..", "packaging", "icons", "render-icons.py")
    found = importlib.util.spec_from_file_location("render_icons", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


if __name__ == "__main__":
    media = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(HERE)
    rasteriser = load_rasteriser()
    for svg, (png, size) in IMAGES.items():
        out = os.path.join(media, png)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        rasteriser.write_png(out, size, rasteriser.render(os.path.join(HERE, svg), size))
