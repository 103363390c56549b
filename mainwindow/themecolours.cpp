// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "themecolours.h"

#include <QtMath>

// Keeps text colours legible on a given background. A scheme's foreground is measured against the
// background by luminance, computed from linearised sRGB channels, and mixed towards black or
// white only when the contrast falls short. Both scheme lookups end in readableOn() with its
// default minimum.
static qreal relativeLuminance(const QColor &colour)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

qreal contrastRatio(const QColor &first, const QColor &second)
{
    const qreal a = relativeLuminance(first);
    const qreal b = relativeLuminance(second);
    // The lighter luminance goes on top, so the order of the arguments does not matter: white and
    // black give 1.05 / 0.05 = 21.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor readableOn(const QColor &colour, const QColor &background, qreal minimum)
{
    if (contrastRatio(colour, background) >= minimum) {
        return colour;
    }
    // Black or white reaches at least 4.58 on any background; mixing towards it in small
    // steps keeps as much of the hue as the contrast allows.
    const QColor target = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background) ? QColor(Qt::black) : QColor(Qt::white);
    const QColor start = colour.toRgb();
    QColor mixed = start;
    // Each step mixes afresh from start, so rounding does not add up: a red of 200 going to black
    // is 150 at step 5. Step 20 is the target itself, returned even if it misses the minimum.
    for (int step = 1; step <= 20 && contrastRatio(mixed, background) < minimum; ++step) {
        const qreal share = step / 20.0;
        mixed = QColor(qRound(start.red() + (target.red() - start.red()) * share),
                       qRound(start.green() + (target.green() - start.green()) * share),
                       qRound(start.blue() + (target.blue() - start.blue()) * share));
    }
    return mixed;
}

QColor themeTextColour(KColorScheme::ForegroundRole role, const QColor &background, const KSharedConfigPtr &config)
{
    const KColorScheme scheme(QPalette::Active, KColorScheme::View, config);
    return readableOn(scheme.foreground(role).color(), background);
}

QColor hostEntryColour(bool reachableAnywhere, const QColor &background, const KSharedConfigPtr &colourScheme)
{
    return themeTextColour(reachableAnywhere ? KColorScheme::PositiveText : KColorScheme::LinkText, background, colourScheme);
}
