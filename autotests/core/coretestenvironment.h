// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "defaultpaths.h"
#include "externalprograms.h"
#include "options.h"
#include "supervision.h"
#include "webmanagerapi.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>

// Everything a test of the core needs so that nothing outside the test is read,
// written, run or contacted: a scratch home and configuration, no web manager or
// killall of the system's, and the web manager looked for on a loopback port where
// nothing listens. Each seam it sets is put back when the environment ends.
class CoreTestEnvironment
{
public:
    CoreTestEnvironment()
    {
        const bool testMode = QStandardPaths::isTestModeEnabled();
        restorers.prepend([testMode]() {
            QStandardPaths::setTestModeEnabled(testMode);
        });
        QStandardPaths::setTestModeEnabled(true);
        const bool hadHome = qEnvironmentVariableIsSet("HOME");
        const QByteArray oldHome = qgetenv("HOME");
        restorers.prepend([hadHome, oldHome]() {
            hadHome ? qputenv("HOME", oldHome) : qunsetenv("HOME");
        });
        qputenv("HOME", QFile::encodeName(home.path()));

        // The defaults of a machine without INDI, whatever this one has installed.
        replace(DefaultPaths::fileSystemRoot, home.filePath(QStringLiteral("no-installation")));
        replace(ExternalPrograms::systemIndiWeb, home.filePath(QStringLiteral("no-system-indi-web")));
        replace(ExternalPrograms::killall, home.filePath(QStringLiteral("no-killall")));
        replace(ExternalPrograms::sudo, home.filePath(QStringLiteral("no-sudo")));
        replace(ExternalPrograms::unzip, home.filePath(QStringLiteral("no-unzip")));
        replace(Supervision::endWhatDeadInstancesLeft, false);
        const quint16 port = closedPort();
        replace(ExternalPrograms::localWebManagerStatus,
                QString(QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1StringView(WebManagerClient::serverStatusPath)));

        const QString host = Options::managerHostNameOrIP();
        const QString managerPort = Options::managerPortNumber();
        restorers.prepend([host, managerPort]() {
            Options::setManagerHostNameOrIP(host);
            Options::setManagerPortNumber(managerPort);
        });
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(port));
    }

    virtual ~CoreTestEnvironment()
    {
        for (const auto &restore : std::as_const(restorers)) {
            restore();
        }
    }

    CoreTestEnvironment(const CoreTestEnvironment &) = delete;
    CoreTestEnvironment &operator=(const CoreTestEnvironment &) = delete;

    // Sets a seam that is a plain variable, to be restored at the end.
    template<typename T>
    void replace(T &seam, T value)
    {
        restorers.prepend([&seam, old = seam]() {
            seam = old;
        });
        seam = std::move(value);
    }

    // Runs restore when the environment ends, before what was set up earlier.
    void onEnd(const std::function<void()> &restore)
    {
        restorers.prepend(restore);
    }

    // A loopback port that was free a moment ago and that nobody listens on.
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    QTemporaryDir home;

private:
    // Run last-set first, so that a seam set twice ends as it was before both.
    QList<std::function<void()>> restorers;
};
