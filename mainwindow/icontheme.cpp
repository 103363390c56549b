// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "icontheme.h"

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
    return QImageReader::supportedImageFormats().contains("svg");
}

QIcon glyphIcon(const QString &name, bool dark, bool svgReadable)
{
    return svgReadable ? QIcon(themedIcon(name, dark)) : QIcon::fromTheme(name);
}
