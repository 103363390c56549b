// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "mainwindow.h"
#include "managerlog.h"
#include "observatorytestaccess.h"
#include "ui_MainWindow.h"

#include <QPointer>
#include <QTest>
#include <QWindow>

// Lets the tests reach the window's private members and slots. What starts requests
// or processes waits until the core has done with them, so that a test reads the
// outcome next.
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
    static Observatory &core(MainWindow &window)
    {
        return *window.core;
    }
    static bool settle(MainWindow &window, int timeout = 20000)
    {
        // The start-up check begins once the shown window is on the screen, a pass of
        // the event loop after its expose.
        if (window.isVisible() && window.windowHandle() && !window.windowHandle()->isExposed()) {
            if (!QTest::qWaitForWindowExposed(&window, timeout)) {
                qWarning("the window is not exposed after %d ms", timeout);
            }
            const QDeadlineTimer started(200);
            while (ObservatoryTestAccess::idle(*window.core) && !started.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        return ObservatoryTestAccess::settle(*window.core, timeout);
    }
    static ManagerLog *managerLog(MainWindow &window)
    {
        return window.managerLog;
    }
    static bool &webManagerStarted(MainWindow &window)
    {
        return ObservatoryTestAccess::webManagerStarted(*window.core);
    }
    static QPointer<QProcess> webManagerProcess(MainWindow &window)
    {
        return window.core->webManagerProcess();
    }
    static QSize compactSize(MainWindow &window)
    {
        return window.compactSize;
    }
    static QTimer &statusTimer(MainWindow &window)
    {
        return ObservatoryTestAccess::pollTimer(*window.core);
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
    static QString shownDrivers(MainWindow &window)
    {
        return window.shownDrivers.join(QLatin1Char('\n'));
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
    // The own web manager ended with result by itself.
    static void managerClosed(MainWindow &window, int result)
    {
        ObservatoryTestAccess::managerClosed(*window.core, result);
        settle(window);
    }
    static void reportManagerEnded(MainWindow &window, QProcess::ExitStatus status, int exitCode, const QStringList &lastLines)
    {
        window.managerClosed(status, exitCode, lastLines);
    }
    static void reportServerStopped(MainWindow &window, const QString &profile)
    {
        window.reportServerStopped(profile);
    }
    static void reportManagerNotAnswering(MainWindow &window)
    {
        window.reportManagerNotAnswering();
    }
    static void setINDIServerIndicator(MainWindow &window, bool online)
    {
        window.setINDIServerIndicator(online);
    }
    static void setWebManagerIndicator(MainWindow &window, bool online)
    {
        window.setWebManagerIndicator(online);
    }
    // As if the poll had found the own web manager running the first of profiles (on
    // ports from 7624 on) with one driver.
    static void showRunning(MainWindow &window, const QStringList &profiles)
    {
        ObservatoryState state;
        state.managerStarted = true;
        state.polled = true;
        state.serverRunning = true;
        state.activeProfile = profiles.value(0);
        state.profiles = profiles;
        for (int i = 0; i < profiles.size(); ++i) {
            state.profilePorts.append(QString::number(7624 + i));
        }
        state.drivers = {QStringLiteral("Telescope Simulator")};
        ObservatoryTestAccess::publish(*window.core, state);
    }
    // As if the program ran a web manager of its own, which the poll then follows.
    static void showOwnManager(MainWindow &window)
    {
        ObservatoryState state = window.core->state();
        state.managerStarted = true;
        ObservatoryTestAccess::publish(*window.core, state);
    }
    static void setLogVisible(MainWindow &window, bool visible)
    {
        window.setLogVisible(visible);
    }
    static void setManagerOffline(MainWindow &window)
    {
        window.setManagerOffline();
    }
    static void refreshStatus(MainWindow &window)
    {
        window.refreshStatus();
        settle(window);
    }
    static void updateHostList(MainWindow &window)
    {
        window.updateHostList();
        settle(window);
    }
    static void hostSelectionChanged(MainWindow &window)
    {
        window.hostSelectionChanged();
        settle(window);
    }
    static void startWebManager(MainWindow &window)
    {
        window.startWebManager();
        settle(window);
    }
    static void stopWebManager(MainWindow &window)
    {
        window.stopWebManager();
        settle(window);
    }
    static void startINDIServer(MainWindow &window)
    {
        window.startINDIServer();
        settle(window);
    }
    static void stopINDIServer(MainWindow &window)
    {
        window.stopINDIServer();
        settle(window);
    }
    static void updateSettings(MainWindow &window)
    {
        window.updateSettings();
        settle(window);
    }
    static void bringToFront(MainWindow &window)
    {
        window.bringToFront();
    }
    static bool indiWebInstalled(MainWindow &window)
    {
        return window.indiWebInstalled();
    }
    static QString webManagerURL(MainWindow &window)
    {
        return window.webManagerURL();
    }
    static QString indiServerAddress(MainWindow &window, const QString &port)
    {
        return window.indiServerAddress(port);
    }
    static void showPreferences(MainWindow &window)
    {
        window.showPreferences();
    }
};
