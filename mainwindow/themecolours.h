// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <KColorScheme>
#include <KSharedConfig>

#include <QColor>

// Contrast ratio of two colours by their relative luminance: 1 (none) to 21 (black on white).
qreal contrastRatio(const QColor &first, const QColor &second);

// The colour, moved towards black or white (whichever the background allows) just until
// it reaches the contrast ratio minimum on the background; unchanged when it has it already.
QColor readableOn(const QColor &colour, const QColor &background, qreal minimum = 4.5);

// The colour scheme's colours for the two kinds of host entry, readable on background:
// positive text ("green") for reachable anywhere, link text ("blue") for the others.
// Without a colour scheme the desktop's is used.
QColor hostEntryColour(bool reachableAnywhere, const QColor &background, const KSharedConfigPtr &colourScheme = {});

// The colour scheme's text colour for role, readable on background. Without a config the
// desktop's colour scheme is used.
QColor themeTextColour(KColorScheme::ForegroundRole role, const QColor &background, const KSharedConfigPtr &config = {});
