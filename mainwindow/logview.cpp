// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logview.h"

#include <QTextBlock>

int LogView::paragraphTop(const QTextBlock &block) const
{
    return qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
}
