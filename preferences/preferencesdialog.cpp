// The preferences dialog, built anew each time it is asked for.
#include "mainwindow.h"

#include "icontheme.h"
#include "opsconfiguration.h"
#include "opsmanager.h"
#include "options.h"

#include <KAcceleratorManager>
#include <KConfigDialog>
#include <KLocalizedString>
#include <KPageWidgetItem>

#include <QPushButton>
#include <QWhatsThis>

void MainWindow::showPreferences()
{
    auto *dialog = new KConfigDialog(this, i18n("Preferences Dialog"), Options::self());

    // Made after the dialog's own connections, so that the edited values are stored
    // before the settings are applied.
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
    // Keyboard accelerators for the pages' boxes and the buttons, chosen where the texts allow.
    KAcceleratorManager::manage(dialog);

    dialog->show();
}
