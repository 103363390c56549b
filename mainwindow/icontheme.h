// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QIcon>
#include <QString>

#include <pthread.h>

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

// The first image read (an icon of the window's menu bar, or the logo) asks every
// image format plugin whether it reads PNG, which loads each plugin with its
// libraries: a few milliseconds, many more where dozens are installed. This loads
// them on a second thread meanwhile; an image read on the way waits for them.
// Waited for when it goes.
class ImagePluginsLoadedMeanwhile
{
public:
    ImagePluginsLoadedMeanwhile();
    ~ImagePluginsLoadedMeanwhile();
    Q_DISABLE_COPY_MOVE(ImagePluginsLoadedMeanwhile)

private:
    pthread_t thread;
    const bool started;
};
