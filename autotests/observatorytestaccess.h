// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "observatory.h"
#include "webmanagerrequests.h"

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

// Lets the tests reach the core's private state, and wait for what it does meanwhile.
struct ObservatoryTestAccess
{
    static bool &webManagerStarted(Observatory &core)
    {
        return core.started;
    }
    static QTimer &pollTimer(Observatory &core)
    {
        return core.pollTimer;
    }
    static void managerClosed(Observatory &core, int exitCode, QProcess::ExitStatus status = QProcess::NormalExit)
    {
        core.managerClosed(exitCode, status);
    }
    static void publish(Observatory &core, const ObservatoryState &state)
    {
        core.publish(state);
    }
    // Nothing under way: no request, no tick, no start or stop, no process being ended.
    static bool idle(const Observatory &core)
    {
        return core.requests->pending() == 0 && !core.tick && !core.stopping && !core.launching && core.endings == 0;
    }
    // Waits, running the event loop, until the core is idle.
    static bool settle(Observatory &core, int timeout = 20000)
    {
        const QDeadlineTimer deadline(timeout);
        while (!idle(core) && !deadline.hasExpired()) {
            QTest::qWait(5);
        }
        if (!idle(core)) {
            qWarning("the core is still busy after %d ms", timeout);
            return false;
        }
        return true;
    }
    // Ticks of the poll, each one settled, until the state has what is asked for.
    static bool pollUntil(Observatory &core, const std::function<bool(const ObservatoryState &)> &reached, int timeout = 5000)
    {
        const QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            core.refresh();
            settle(core);
            if (reached(core.state())) {
                return true;
            }
            QTest::qWait(50);
        }
        return reached(core.state());
    }
};
