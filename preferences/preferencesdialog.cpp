// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The preferences dialog, built anew each time it is asked for.
#include "mainwindow.h"

#include "icontheme.h"
#include "messagebox.h"
#include "opsconfiguration.h"
#include "opsmanager.h"
#include "options.h"
#include "settingsfile.h"

#include <KConfigDialog>
#include <KLocalizedString>
#include <KPageWidgetItem>

#include <QPushButton>
#include <QWhatsThis>

void MainWindow::showPreferences()
{
    auto *dialog = new KConfigDialog(this, i18n("Preferences Dialog"), Options::self());

    // Made after the dialog's own connections, so that the edited values are stored
    // before the settings are applied. A store that could not save says so first.
    for (const QDialogButtonBox::StandardButton which : {QDialogButtonBox::Apply, QDialogButtonBox::Ok}) {
        connect(dialog->button(which), &QPushButton::clicked, this, []() {
            if (!settingsSaved()) {
                MessageBox::warning(QStringLiteral("message"), unsavedSettingsMessage());
            }
        });
    }
    connect(dialog->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &MainWindow::updateSettings);
    connect(dialog->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &MainWindow::updateSettings);

    KPageWidgetItem *page = dialog->addPage(new OpsManager(this), i18n("Web Manager Options"), QString(), QString());
    page->setIcon(QIcon(QStringLiteral(":/media/images/indi_logo.png")));

    page = dialog->addPage(new OpsConfiguration(this), i18n("Configuration Options"), QString(), QString());
    page->setIcon(QIcon(themedIcon(QStringLiteral("configure"), usesDarkIcons(this))));

    auto *whatsThis = new QPushButton(QStringLiteral("?"));
    whatsThis->setToolTip(QStringLiteral("What's This?"));
    connect(whatsThis, &QPushButton::clicked, this, []() {
        QWhatsThis::enterWhatsThisMode();
    });
    dialog->addActionButton(whatsThis);

    dialog->show();
}
