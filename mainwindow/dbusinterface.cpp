// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dbusinterface.h"

#include "logentries.h"
#include "mainwindow.h"
#include "managerlog.h"
#include "scriptstatus.h"
#include "telvane1adaptor.h"

#include <KLocalizedString>

#include <QDBusConnection>
#include <QDateTime>
#include <QPointer>

#include <algorithm>

DBusInterface::DBusInterface(MainWindow *window)
    : QObject(window)
    , window(window)
{
    // Qt finds adaptors among the children of a registered object, so this one must exist before
    // registerObject() below. As a child it is also deleted with this object.
    new Telvane1Adaptor(this);
    Observatory &core = window->observatory();
    // The starting point for the comparison: a first change that leaves the scripts' part as it
    // was sends no signal.
    sentStatus = Status();
    connect(&core, &Observatory::stateChanged, this, [this]() {
        // The core's state has more than scripts are told; only their part counts.
        const QVariantMap status = Status();
        if (status != sentStatus) {
            sentStatus = status;
            Q_EMIT StateChanged(status);
        }
    });
    connect(window->log(), &ManagerLog::entryAdded, this, &DBusInterface::noteEntry);
    // noteEntry() and tellLeftOut() give the budget times from this clock, which elapsed() can
    // only measure once it is started.
    clock.start();
    leftOutNotice.setSingleShot(true);
    // Never early: the period must be over when it is told.
    leftOutNotice.setTimerType(Qt::PreciseTimer);
    connect(&leftOutNotice, &QTimer::timeout, this, &DBusInterface::tellLeftOut);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is exported, and the program runs on as usual.
    if (bus.isConnected()) {
        bus.registerObject(QLatin1String(ScriptBus::path), this);
    }
}

QVariantMap DBusInterface::Status()
{
    const ObservatoryState &state = window->observatory().state();
    return statusReport(managerReport(state), state);
}

QStringList DBusInterface::Profiles()
{
    return window->observatory().state().profiles;
}

bool DBusInterface::StartServer(const QString &profile)
{
    const ObservatoryState &state = window->observatory().state();
    // Refused while a server runs or for a profile the core does not know. A true result says only
    // that the command was passed on, not that the server came up.
    if (state.serverRunning || !state.profiles.contains(profile)) {
        return false;
    }
    window->observatory().startServer(profile);
    return true;
}

bool DBusInterface::StopServer()
{
    if (!window->observatory().state().serverRunning) {
        return false;
    }
    window->observatory().stopServer();
    return true;
}

bool DBusInterface::RestartDriver(const QString &label)
{
    Observatory &core = window->observatory();
    // The label must match one of the core's drivers exactly, or nothing is sent.
    if (!core.state().drivers.contains(label)) {
        return false;
    }
    // As the button does it: logged, and its devices' going and coming is no crash.
    core.restartDriver(label);
    return true;
}

void DBusInterface::StartWebManager()
{
    window->observatory().startWebManager();
}

void DBusInterface::StopWebManager()
{
    window->observatory().stopWebManager();
}

void DBusInterface::ShowWindow()
{
    window->bringToFront();
}

QStringList DBusInterface::RecentLog(int count)
{
    return recentEntries.last(count);
}

void DBusInterface::noteEntry(const QString &entry, bool ofOutput)
{
    // Kept before the budget is asked, so that RecentLog() also has the entries that go out
    // without a signal.
    recentEntries.add(entry);
    // Lines left out earlier are told before this entry if their period is over, which keeps the
    // signals in the order of the log.
    tellLeftOut();
    // The program's own entries always go out: they are few, and tell what happened.
    if (ofOutput && !signalBudget.admit(entry, clock.elapsed())) {
        // The first line left out sets the timer; further ones must not restart it, or steady
        // output would keep putting the notice off.
        if (!leftOutNotice.isActive()) {
            // leftOutDue() is a time on the same clock: due at 1000 and now at 400, the timer runs
            // 600 ms. A due time already past gives 0, not a negative interval.
            leftOutNotice.start(int(std::max<qint64>(0, signalBudget.leftOutDue() - clock.elapsed())));
        }
        return;
    }
    Q_EMIT LogEntry(entry);
}

void DBusInterface::tellLeftOut()
{
    const qsizetype lines = signalBudget.takeLeftOut(clock.elapsed());
    if (lines == 0) {
        return;
    }
    // When noteEntry() got here before the timer did, the pending notice has nothing left to tell.
    leftOutNotice.stop();
    // Sent as a signal only, not through the log, so it does not come back to noteEntry() and is
    // not among the recent entries.
    Q_EMIT LogEntry(stampedLogEntry(QDateTime::currentDateTime(),
                                    i18np("%1 line of the web manager's output came faster than the session bus should carry it, and was left out "
                                          "here; the log has it.",
                                          "%1 lines of the web manager's output came faster than the session bus should carry them, and were left "
                                          "out here; the log has them.",
                                          lines)));
}
