// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>

// The main window's Tab stops in the order of its layout: the left column only shows
// values, then come the web manager's column, the INDI server's and the log.
inline QStringList mainWindowTabStops()
{
    return {
        QStringLiteral("displayWebManagerPath"),
        QStringLiteral("copyManagerToClipboard"),
        QStringLiteral("openWebManager"),
        QStringLiteral("restartWebManager"),
        QStringLiteral("stopWebManager"),
        QStringLiteral("configureWebManager"),
        QStringLiteral("ipListDisplay"),
        QStringLiteral("whatsThis"),
        QStringLiteral("displayINDIServerPath"),
        QStringLiteral("copyServerToClipboard"),
        QStringLiteral("profileBox"),
        QStringLiteral("startINDIServer"),
        QStringLiteral("stopINDIServer"),
        QStringLiteral("configureINDIServer"),
        QStringLiteral("restartDriver"),
        QStringLiteral("driversDisplay"),
        QStringLiteral("showLog"),
        QStringLiteral("webManagerLog"),
        QStringLiteral("clearLog"),
    };
}
