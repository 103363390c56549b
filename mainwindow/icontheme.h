// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// Dark window backgrounds (HSL lightness 99 or less) get the light "-dark" glyphs.
bool usesDarkIcons(int lightness);

// Whether the widget's window background asks for the "-dark" glyphs.
bool usesDarkIcons(const QWidget *widget);

// The resource path of a glyph, e.g. themedIcon("configure", true) gives
// ":/media/icons/configure-dark.svg".
QString themedIcon(const QString &name, bool dark);

// Whether Qt can read SVG images here: without its SVG image plugin it cannot.
// Found out once.
bool svgImagesReadable();

// The icon of a glyph: its embedded SVG, or the desktop theme's icon of the same name
// (the glyphs are named after them) when SVG cannot be read, or else the style's
// nearest standard icon.
QIcon glyphIcon(const QString &name, bool dark, bool svgReadable = svgImagesReadable());
