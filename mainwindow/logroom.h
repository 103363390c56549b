// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QRect>

class QPlainTextEdit;
class QWidget;

// How much of the screen the log takes when it is shown, and where the window goes.
namespace LogRoom
{
// Where the screen has room, the log shows at least fewestLines; it takes more of the
// spare height, up to mostLines.
constexpr int fewestLines = 10;
constexpr int mostLines = 24;

// The window's frame with the log shown. compactFrame is its frame without the log,
// logBase what the log area takes besides its lines, lineHeight the height of one line,
// available the screen's free area. The window keeps its top edge where the fewest
// lines fit below it, and moves up just far enough where they do not.
QRect shownFrame(const QRect &compactFrame, const QRect &available, int logBase, int lineHeight);

// The log area has just been shown: the window grows by it, in place. A window that
// the user made taller keeps its height.
void makeRoom(QWidget *window, QWidget *logArea, QPlainTextEdit *log, QSize compactSize);

// The log area has just been hidden: the window goes back to compactSize at once, in
// place, and keeps it as its minimum size.
void giveBackRoom(QWidget *window, QSize compactSize);
}
