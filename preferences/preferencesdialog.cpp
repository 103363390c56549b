// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The preferences dialog, built anew each time it is asked for.
#include "preferencesdialog.h"
#include "mainwindow.h"

#include "icontheme.h"
#include "messagebox.h"
#include "opsconfiguration.h"
#include "opsmanager.h"
#include "options.h"
#include "settingsfile.h"

#include <KAcceleratorManager>
#include <KConfigDialog>
#include <KLocalizedString>
#include <KPageWidgetItem>

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWhatsThis>

// The dialog puts each page into a scroll area that does not shrink below the page. On a
// small screen it has to, and let the page scroll.
static void letPageScroll(QWidget *page)
{
    for (QWidget *parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            scroll->setSizePolicy(scroll->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            return;
        }
    }
}

void openPreferencesDialog(MainWindow *window, const std::function<void()> &applied)
{
    auto *dialog = new KConfigDialog(window, i18n("Preferences Dialog"), Options::self());

    // Made after the dialog's own connections, so that the edited values are stored
    // before the settings are applied. A store that could not save says so first.
    for (const QDialogButtonBox::StandardButton which : {QDialogButtonBox::Apply, QDialogButtonBox::Ok}) {
        QObject::connect(dialog->button(which), &QPushButton::clicked, dialog, []() {
            if (!settingsSaved()) {
                MessageBox::warning(QStringLiteral("message"), unsavedSettingsMessage());
            }
        });
    }
    QObject::connect(dialog->button(QDialogButtonBox::Apply), &QPushButton::clicked, window, applied);
    QObject::connect(dialog->button(QDialogButtonBox::Ok), &QPushButton::clicked, window, applied);

    auto *managerPage = new OpsManager(window);
    KPageWidgetItem *page = dialog->addPage(managerPage, i18n("Web Manager Options"), QString(), QString());
    page->setIcon(QIcon(QStringLiteral(":/media/images/indi_logo.png")));
    letPageScroll(managerPage);

    auto *configurationPage = new OpsConfiguration;
    page = dialog->addPage(configurationPage, i18n("Configuration Options"), QString(), QString());
    page->setIcon(glyphIcon(QStringLiteral("configure"), usesDarkIcons(window)));
    letPageScroll(configurationPage);
    // The page view takes its minimum size from the pages whenever one is added; an
    // empty page, added and taken away again, has it measure them anew. Nothing may
    // measure the dialog before, or it keeps the old minimum.
    dialog->removePage(dialog->KPageDialog::addPage(new QWidget, QString()));
    // Where there is room, the dialog opens with the larger page whole (its size asks
    // for the first page only); on a small screen it leaves room for a title bar.
    const QSize larger = configurationPage->sizeHint().expandedTo(managerPage->sizeHint());
    const QSize whole = (dialog->sizeHint() + larger - managerPage->sizeHint())
                            .expandedTo(dialog->minimumSizeHint())
                            .boundedTo(window->screen()->availableGeometry().size() * 0.9);

    auto *whatsThis = new QPushButton(QStringLiteral("?"));
    whatsThis->setToolTip(QStringLiteral("What's This?"));
    whatsThis->setAccessibleName(i18n("What's this?"));
    QObject::connect(whatsThis, &QPushButton::clicked, dialog, []() {
        QWhatsThis::enterWhatsThisMode();
    });
    dialog->addActionButton(whatsThis);
    // Keyboard accelerators for the pages' boxes and the buttons, chosen where the texts allow.
    KAcceleratorManager::manage(dialog);

    dialog->resize(whole);
    dialog->show();
}
