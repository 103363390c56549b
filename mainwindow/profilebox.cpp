// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "profilebox.h"

#include <KLocalizedString>

#include <QComboBox>

QString profileBoxToolTip(const QString &profile, const QString &description)
{
    if (profile.isEmpty()) {
        return description;
    }
    return QStringLiteral("<p><b>%1</b></p>").arg(i18n("Profile: %1", profile.toHtmlEscaped())) + description;
}

void showProfileNameInToolTip(QComboBox *box)
{
    // The form's tooltip, as the retranslation left it.
    const QString description = box->toolTip();
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box, description](const QString &profile) {
        box->setToolTip(profileBoxToolTip(profile, description));
    });
}
