// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "scriptstatus.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class MainWindow;

// The running program on the session bus, for scripts: the window's commands with the
// same log entries, its state, and its log (org.telvane.Telvane1.xml). The window
// shows whatever a script did, as it follows the core.
class DBusInterface : public QObject
{
    Q_OBJECT

public:
    // Exports itself at /Telvane on the session bus, when there is one.
    explicit DBusInterface(MainWindow *window);

public Q_SLOTS:
    QVariantMap Status();
    QStringList Profiles();
    bool StartServer(const QString &profile);
    bool StopServer();
    bool RestartDriver(const QString &label);
    void StartWebManager();
    void StopWebManager();
    void ShowWindow();
    QStringList RecentLog(int count);

Q_SIGNALS:
    void StateChanged(const QVariantMap &status);
    void LogEntry(const QString &entry);

private:
    void noteEntry(const QString &entry, bool ofOutput);
    // Tells scripts how many lines of output were left out, once their period is over.
    void tellLeftOut();

    MainWindow *window;
    QVariantMap sentStatus;
    RecentLogEntries recentEntries;
    LogSignalBudget signalBudget;
    QElapsedTimer clock;
    QTimer leftOutNotice;
};
