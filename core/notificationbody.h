// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The body of a desktop notification is markup that the notification server draws
// in a popup. What goes into it from outside (a profile name, the web manager's
// output) is escaped by the caller with QString::toHtmlEscaped().
namespace NotificationBody
{
constexpr int maximumLines = 15;
constexpr int maximumLineLength = 200;

// The body as sent: control characters removed (a tab becomes a space), at most
// maximumLines lines of at most maximumLineLength characters, each cut one ending
// in "…". An escaped character such as "&amp;" counts as one and is never cut.
QString bounded(const QString &markup);
}
