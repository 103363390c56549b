// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The systemd unit that starts the program with the system: fourteen lines, each
// ended by a line feed. The values are put in as they are; none of them is read as
// a place marker.
QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath);

// Runs each command as "sudo -S" followed by the command, one after the other through
// one process, with the password and a line feed on its standard input, which is then
// closed so that a refused password ends sudo at once instead of leaving it waiting for
// another try. Each command is waited for up to timeout ms; one that is due while its
// predecessor still runs is skipped, and a command still running at the end is killed.
// Exit codes are not looked at: what the commands left behind tells the outcome.
void runWithSudo(const QList<QStringList> &commands, const QString &password, int timeout = 30000);

// Overwrites the characters before letting go of them, so that a password does not
// linger in freed memory.
void wipe(QString &text);
void wipe(QByteArray &bytes);
