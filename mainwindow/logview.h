// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPlainTextEdit>

class QTextBlock;

// The web manager log's view: a plain text view that tells where a paragraph is on
// the screen, which the log needs at each fill to move what it showed instead of
// painting it again.
class LogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LogView(QWidget *parent = nullptr);

    // Where the paragraph is in the viewport, found from the first one shown by the
    // heights of those between: without placing a cursor in it, which would lay out
    // and shape its first line once more to find the cursor's x. Exact for the
    // paragraphs shown and those near them.
    QRectF paragraphRect(const QTextBlock &block) const;
    // The first paragraph in sight: the log's fill tells from it whether what it showed
    // before is still on the screen.
    using QPlainTextEdit::firstVisibleBlock;
};
