// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The floor of Telvane's start-up: an empty main window of a program that loads
// the same libraries, sets the same translation domain and shows itself.
// With --menu it has a menu bar and with --tray it first shows a tray icon, as
// Telvane's window does before it is shown, to tell what each costs.
#include <KLocalizedString>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bench window"));
    window.resize(640, 480);
    if (app.arguments().contains(QStringLiteral("--menu"))) {
        window.menuBar()->addMenu(QStringLiteral("File"));
    }
    if (app.arguments().contains(QStringLiteral("--tray"))) {
        QPixmap light(22, 22);
        light.fill(Qt::green);
        auto *tray = new QSystemTrayIcon(QIcon(light), &window);
        tray->setVisible(true);
    }
    window.show();
    return app.exec();
}
