// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "launchatstartup.h"

#include "externalprograms.h"

#include <QProcess>

namespace
{
void zero(void *data, qsizetype size)
{
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile auto *bytes = static_cast<volatile char *>(data);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}
}

QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath)
{
    const QLatin1Char lineFeed('\n');
    QString text;
    text += QStringLiteral("[Unit]") + lineFeed;
    text += QStringLiteral("Description=Telvane") + lineFeed;
    text += QStringLiteral("After=multi-user.target") + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Service]") + lineFeed;
    text += QStringLiteral("ExecStartPre=/bin/sleep ") + QString::number(delay) + lineFeed;
    text += QStringLiteral("Environment=\"DISPLAY=:0\"") + lineFeed;
    text += QStringLiteral("Environment=XAUTHORITY=") + homePath + QStringLiteral("/.Xauthority") + lineFeed;
    text += QStringLiteral("Type=idle") + lineFeed;
    text += QStringLiteral("User=") + user + lineFeed;
    text += QStringLiteral("ExecStart=") + executablePath + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Install]") + lineFeed;
    text += QStringLiteral("WantedBy=multi-user.target") + lineFeed;
    return text;
}

void runWithSudo(const QList<QStringList> &commands, const QString &password, int timeout)
{
    // One allocation that is never grown, so no copy of the password is left behind
    // by a reallocation.
    QByteArray secret = password.toUtf8();
    QByteArray input(secret.size() + 1, '\n');
    std::copy(secret.cbegin(), secret.cend(), input.begin());
    wipe(secret);

    QProcess process;
    for (const QStringList &command : commands) {
        if (process.state() == QProcess::NotRunning) {
            process.start(ExternalPrograms::sudo, QStringList{QStringLiteral("-S")} + command);
            if (process.state() != QProcess::NotRunning) {
                process.write(input);
                process.closeWriteChannel();
            }
        }
        process.waitForFinished(timeout);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    wipe(input);
}

void wipe(QString &text)
{
    if (!text.isEmpty()) {
        zero(text.data(), text.size() * qsizetype(sizeof(QChar)));
    }
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        zero(bytes.data(), bytes.size());
    }
    bytes.clear();
}
