// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "traystate.h"

#include <KLocalizedString>

// Turns the state of the web manager, the INDI server and its drivers into the tray's light and
// tool tip. Both functions test managerOnline before managerAnswering, since the latter is true by
// default and means nothing while the web manager is offline. They read only the state passed in
// and keep none.
TrayLight trayLight(const TrayState &state)
{
    if (!state.managerOnline) {
        return TrayLight::Red;
    }
    // A silent web manager may have lost its server too: what it last said is not news.
    if (!state.managerAnswering) {
        return TrayLight::Amber;
    }
    return state.serverOnline && state.stoppedDrivers.isEmpty() ? TrayLight::Green : TrayLight::Amber;
}

QString trayToolTipTitle()
{
    return QStringLiteral("Telvane");
}

QString trayToolTipSubTitle(const TrayState &state)
{
    QString manager;
    if (!state.managerOnline) {
        manager = i18n("INDI Web Manager: Offline");
    } else if (!state.managerAnswering) {
        manager = i18n("INDI Web Manager: Not answering");
    } else {
        manager = i18n("INDI Web Manager: Online");
    }
    QString server;
    if (!state.serverOnline) {
        server = i18n("INDI Server: Offline");
    } else if (state.serverAddress.isEmpty()) {
        server = i18n("INDI Server: Online");
    } else {
        server = i18n("INDI Server: Online at %1", state.serverAddress);
    }
    QString text = manager + QLatin1Char('\n') + server;
    if (state.serverOnline && !state.stoppedDrivers.isEmpty()) {
        // The count picks the singular or plural form, and %2 takes the names: "CCD" and "Mount"
        // give "Drivers stopped: CCD, Mount".
        text += QLatin1Char('\n')
            + i18np("Driver stopped: %2", "Drivers stopped: %2", state.stoppedDrivers.size(), state.stoppedDrivers.join(QStringLiteral(", ")));
    }
    return text;
}
