// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "mainwindow.h"
#include "managerlog.h"
#include "ui_MainWindow.h"

// Lets the tests reach the window's private members and slots.
struct MainWindowTestAccess
{
    // The form with the log view as it is once shown: what waits for it is in it.
    static Ui::MainWindow *ui(MainWindow &window)
    {
        window.managerLog->fillView();
        return window.ui;
    }
    // The form as it is, the log view with only what it was given so far.
    static Ui::MainWindow *bareUi(MainWindow &window)
    {
        return window.ui;
    }
    static ManagerLog *managerLog(MainWindow &window)
    {
        return window.managerLog;
    }
    static bool &webManagerStarted(MainWindow &window)
    {
        return window.webManagerStarted;
    }
    static QPointer<QProcess> &webManagerProcess(MainWindow &window)
    {
        return window.webManagerProcess;
    }
    static QSize compactSize(MainWindow &window)
    {
        return window.compactSize;
    }
    static QTimer &statusTimer(MainWindow &window)
    {
        return window.statusTimer;
    }
    static QAction *managerStatusAction(MainWindow &window)
    {
        return window.managerStatusAction;
    }
    static QAction *serverStatusAction(MainWindow &window)
    {
        return window.serverStatusAction;
    }
    static QStringList &shownProfiles(MainWindow &window)
    {
        return window.shownProfiles;
    }
    static QString &shownActiveProfile(MainWindow &window)
    {
        return window.shownActiveProfile;
    }
    static QString &shownDrivers(MainWindow &window)
    {
        return window.shownDrivers;
    }
    static QList<QHostAddress> &shownAddresses(MainWindow &window)
    {
        return window.shownAddresses;
    }
    static bool &hostListOutdated(MainWindow &window)
    {
        return window.hostListOutdated;
    }
    static QString &currentLogFile(MainWindow &window)
    {
        return window.currentLogFile;
    }
    static void createManagerLogEntry(MainWindow &window, const QString &text)
    {
        window.createManagerLogEntry(text);
    }
    static void appendManagerLogEntry(MainWindow &window, const QString &entry)
    {
        window.appendManagerLogEntry(entry);
    }
    static void managerClosed(MainWindow &window, int result)
    {
        window.managerClosed(result);
    }
    static void setLogVisible(MainWindow &window, bool visible)
    {
        window.setLogVisible(visible);
    }
    static void setManagerOffline(MainWindow &window)
    {
        window.setManagerOffline();
    }
    static void startWebManager(MainWindow &window)
    {
        window.startWebManager();
    }
    static void stopWebManager(MainWindow &window)
    {
        window.stopWebManager();
    }
    static void startINDIServer(MainWindow &window)
    {
        window.startINDIServer();
    }
    static void stopINDIServer(MainWindow &window)
    {
        window.stopINDIServer();
    }
    static void updateSettings(MainWindow &window)
    {
        window.updateSettings();
    }
    static void showPreferences(MainWindow &window)
    {
        window.showPreferences();
    }
};
