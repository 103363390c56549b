// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logview.h"

#include <QTextBlock>

LogView::LogView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Lines of a log need no kerning, ligatures or finely placed marks: their text is
    // laid out and drawn from the font's glyphs directly, which costs a fraction of
    // shaping it. Scripts that cannot be read without shaping are still shaped.
    QFont shown = font();
    shown.setStyleStrategy(QFont::StyleStrategy(shown.styleStrategy() | QFont::PreferNoShaping));
    setFont(shown);
}

QRectF LogView::paragraphRect(const QTextBlock &block) const
{
    return blockBoundingGeometry(block).translated(contentOffset());
}
