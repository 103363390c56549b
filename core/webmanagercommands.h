// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "driverhealth.h"
#include "observatory.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class WebManagerRequests;

// The request target of the command that restarts a driver: the label is one path
// segment, encoded as a profile name is for the start command.
QByteArray driverRestartTarget(const QString &label);

// One look at a web manager, as a poll tick takes it.
struct StatusReading
{
    enum class Reach {
        Online,
        // Connected, but the answers did not come in time.
        NotAnswering,
        Offline,
    };
    Reach reach = Reach::Offline;
    // Why the status could not be read; empty when it was.
    QString failure;
    // Of a web manager that answered: the server, profiles and drivers.
    ObservatoryState state;
    // The running server's drivers as the web manager lists them, with their programs.
    QList<ListedDriver> listedDrivers;
};

// "online", "not answering", "offline"
QString reachText(StatusReading::Reach reach);

// The web manager's status and commands for a script, each ending with what came of
// it: unlike the observatory, nothing is polled, logged or watched. Nothing waits.
class WebManagerCommands : public QObject
{
    Q_OBJECT

public:
    // base: "http://HOST:PORT"
    explicit WebManagerCommands(const QString &base, QObject *parent = nullptr);

    QString address() const
    {
        return base;
    }

    // The status, the profiles and, of a running server, its drivers, sharing one
    // deadline.
    void readStatus(const std::function<void(const StatusReading &)> &done);

    // Each command ends with the failure's text, or an empty text when the web
    // manager accepted it.
    using Done = std::function<void(const QString &failure)>;
    void startServer(const QString &profile, const Done &done);
    void stopServer(const Done &done);
    void restartDriver(const QString &label, const Done &done);

private:
    void post(const QByteArray &target, const Done &done);

    QString base;
    WebManagerRequests *requests;
};
