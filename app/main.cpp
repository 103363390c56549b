// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "buildinfo.h"
#include "childprocesses.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "quitsignals.h"
#include "startup.h"

#include <KLocalizedString>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TELVANE_VERSION_STRING));
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.telvane.Telvane"));
    ChildProcesses::superviseChildren(&app);
    quitOnSignals();

    if (isSuperuserName(QString::fromUtf8(qgetenv("USER")))) {
        MessageBox::information(QStringLiteral("message"),
                                i18n("Please do not run Telvane as sudo or root. This is not supported.  It will cause issues and is not good practice"));
    }

    auto *window = new MainWindow();
    window->show();
    const int result = app.exec();
    delete window;
    return result;
}
