// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "icontheme.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace
{
// The style's nearest picture of each glyph, for a theme that lacks it.
QStyle::StandardPixmap styleFallback(const QString &name)
{
    if (name == QLatin1StringView("media-playback-start")) {
        return QStyle::SP_MediaPlay;
    }
    if (name == QLatin1StringView("media-playback-stop")) {
        return QStyle::SP_MediaStop;
    }
    if (name == QLatin1StringView("edit-copy")) {
        return QStyle::SP_FileIcon;
    }
    return QStyle::SP_FileDialogDetailedView;
}
}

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
    // A small SVG read as SVG and nothing else, so that only the SVG plugin is
    // loaded: left to find a reader, Qt loads one image plugin after the other until
    // one takes it (with KDE's image formats installed, all of them). Asked once, as
    // plugins stay put.
    static const bool readable = [] {
        QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>");
        QBuffer buffer(&svg);
        QImageReader reader(&buffer, "svg");
        reader.setAutoDetectImageFormat(false);
        return reader.canRead();
    }();
    return readable;
}

QIcon glyphIcon(const QString &name, bool dark, bool svgReadable)
{
    if (svgReadable) {
        return QIcon(themedIcon(name, dark));
    }
    // Never a blank button: the style has a picture of its own for each.
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QApplication::style()->standardIcon(styleFallback(name));
}

ImagePluginsLoadedMeanwhile::ImagePluginsLoadedMeanwhile()
    : started(pthread_create(
                  &thread,
                  nullptr,
                  [](void *) -> void * {
                      QImageReader(QStringLiteral(":/media/icons/red.png")).format();
                      return nullptr;
                  },
                  nullptr)
              == 0)
{
}

ImagePluginsLoadedMeanwhile::~ImagePluginsLoadedMeanwhile()
{
    if (started) {
        pthread_join(thread, nullptr);
    }
}
