// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logroom.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace LogRoom
{
// Sizes and places the window for the log: makeRoom measures the widgets, has shownFrame work out
// the frame from plain numbers and applies it; giveBackRoom shrinks the window again.
QRect shownFrame(const QRect &compactFrame, const QRect &available, int logBase, int lineHeight)
{
    const auto linesIn = [&](int height) {
        return std::max(0, (height - compactFrame.height() - logBase) / std::max(1, lineHeight));
    };
    // QRect::bottom() is the last row inside the area, hence the + 1.
    const int below = linesIn(available.bottom() - compactFrame.top() + 1);
    int lines = std::min(below, mostLines);
    if (lines < fewestLines) {
        // With 600 free rows from 0, a 300-high frame at 200, logBase 50 and 20-high lines, 2
        // lines fit below but 12 in the whole height: 10 are taken and the frame moves up to 50.
        lines = std::max(lines, std::min(fewestLines, linesIn(available.height())));
    }
    QRect frame(compactFrame.topLeft(), QSize(compactFrame.width(), compactFrame.height() + logBase + lines * lineHeight));
    if (frame.bottom() > available.bottom()) {
        frame.moveBottom(available.bottom());
        // A frame taller than the free area runs over at the bottom, keeping its top edge in
        // sight.
        if (frame.top() < available.top()) {
            frame.moveTop(available.top());
        }
    }
    return frame;
}

void makeRoom(QWidget *window, QWidget *logArea, QPlainTextEdit *log, QSize compactSize)
{
    const QRect frame = window->frameGeometry();
    const QSize decoration = frame.size() - window->size();
    // Besides its lines the area holds the button under the view, and the view its
    // frame and the document's margins.
    const QMargins viewMargins = log->contentsMargins();
    const int logBase = logArea->sizeHint().height() - log->sizeHint().height() + viewMargins.top() + viewMargins.bottom()
        + 2 * int(std::ceil(log->document()->documentMargin()));
    const QRect compactFrame(frame.topLeft(), QSize(frame.width(), compactSize.height() + decoration.height()));
    QRect shown = shownFrame(compactFrame, window->screen()->availableGeometry(), logBase, log->fontMetrics().lineSpacing());
    shown.setHeight(std::max(shown.height(), frame.height()));
    // resize() takes the size without decoration, while move() takes the frame's corner.
    window->resize(shown.size() - decoration);
    window->move(shown.topLeft());
}

void giveBackRoom(QWidget *window, QSize compactSize)
{
    // Some window managers place a window anew when its size limits change.
    const QPoint place = window->pos();
    // This sets minimum and maximum alike, so the window shrinks now; setLogVisible lifts the
    // maximum afterwards.
    window->setFixedSize(compactSize);
    window->move(place);
}
}
