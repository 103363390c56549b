// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Telvane's window as it first shows, built plainly: the same form with its texts,
// picture and button glyphs, the log hidden, fitted to its contents and shown. No core,
// settings, log, tray, bus, accelerators or palette, and none of Telvane's work on other
// threads meanwhile (the font configuration, the image plugins). Like Telvane, it gives
// its freed memory back to the system ten seconds after the start. What it costs
// beyond the bare window is what a plain build of the same window costs.
#include "ui_MainWindow.h"

#include <KLocalizedString>

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#ifdef __GLIBC__
#    include <malloc.h>
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));

    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.setWindowTitle(QStringLiteral("Bench window"));
    const QPixmap logo(QStringLiteral(":/media/images/indi_logo.png"));
    window.setWindowIcon(QIcon(logo));
    form.INDILogo->setPixmap(logo);
    const auto glyph = [](const char *name) {
        return QIcon(QStringLiteral(":/media/icons/%1.svg").arg(QLatin1String(name)));
    };
    const QIcon stop = glyph("media-playback-stop");
    const QIcon start = glyph("media-playback-start");
    const QIcon configure = glyph("configure");
    const QIcon copy = glyph("edit-copy");
    form.restartDriver->setIcon(glyph("view-refresh"));
    form.stopWebManager->setIcon(stop);
    form.stopINDIServer->setIcon(stop);
    form.restartWebManager->setIcon(start);
    form.startINDIServer->setIcon(start);
    form.configureWebManager->setIcon(configure);
    form.configureINDIServer->setIcon(configure);
    form.copyManagerToClipboard->setIcon(copy);
    form.copyServerToClipboard->setIcon(copy);
    form.logViewer->hide();
    window.adjustSize();
    window.show();
#ifdef __GLIBC__
    QTimer::singleShot(std::chrono::seconds(10), &app, []() {
        malloc_trim(0);
    });
#endif
    return app.exec();
}
