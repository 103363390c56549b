// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "icontheme.h"

#include <QBuffer>
#include <QImageReader>
#include <QPalette>
#include <QWidget>

bool usesDarkIcons(int lightness)
{
    return lightness <= 99;
}

bool usesDarkIcons(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    return usesDarkIcons(palette.brush(palette.currentColorGroup(), widget->backgroundRole()).color().lightness());
}

QString themedIcon(const QString &name, bool dark)
{
    return QStringLiteral(":/media/icons/") + name + (dark ? QStringLiteral("-dark.svg") : QStringLiteral(".svg"));
}

bool svgImagesReadable()
{
    // A small SVG read as one: only the SVG plugin is loaded, where the list of all
    // formats loads every image plugin installed. Asked once, as plugins stay put.
    static const bool readable = [] {
        QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>");
        QBuffer buffer(&svg);
        return QImageReader(&buffer, "svg").canRead();
    }();
    return readable;
}

QIcon glyphIcon(const QString &name, bool dark, bool svgReadable)
{
    return svgReadable ? QIcon(themedIcon(name, dark)) : QIcon::fromTheme(name);
}
