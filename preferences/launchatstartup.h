// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QWidget;

// A value as a unit file must hold it to be read back unchanged (systemd.syntax(7)):
// in double quotes, with backslash, quote and line feed escaped and "%" doubled, so
// that it is no specifier; on a command line also "$" doubled, so that it is no
// variable.
QString systemdQuoted(const QString &value, bool commandLine);

// The systemd unit that starts the program with the system: fourteen lines, each
// ended by a line feed. The values are quoted for systemd; none of them is read as a
// place marker.
QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath);

// The name of the user who runs the program, from the password database (the
// environment may lie or be empty); empty when the database does not know the user.
QString currentUserName();

namespace LaunchAtStartup
{
// Variables so that the tests can stand in for the password database and wait less
// for a privileged command that hangs.
extern std::function<QString()> userName;
extern std::chrono::milliseconds stepTimeout;
}

// One command run with administrator rights, and what it reads after the password.
struct PrivilegedStep
{
    QStringList command;
    QByteArray input;
};

// sudo's arguments for a command: a password is asked (-k) unless a NOPASSWD rule
// spares it, and then the first line sudo reads is the password and never reaches the
// command; read from standard input (-S) without a prompt (-p "").
QStringList sudoArguments(const QStringList &command);
// The same without ever asking (-n): fails at once where a password is needed.
QStringList nonInteractiveSudoArguments(const QStringList &command);

// Installing the unit from memory, straight into root's file: no file of the user's
// is ever read or moved by root.
QList<PrivilegedStep> registrationSteps(const QString &serviceFilePath, const QString &unitText);
QList<PrivilegedStep> removalSteps(const QString &serviceFilePath);

// The same steps for a terminal, as the user would type them.
QString manualSteps(const QList<PrivilegedStep> &steps);

struct PrivilegedResult
{
    enum Outcome {
        Done,
        WrongPassword,
        Cancelled,
        Failed,
    };
    Outcome outcome = Done;
    // How many of the steps succeeded.
    qsizetype stepsDone = 0;
    // The failed command (without sudo's options) and what it wrote.
    QString command;
    QString output;
};

// Whether sudo's output (in the C locale) says that it refused the password.
bool passwordRefused(const QString &output);

// Runs the steps one after another in a progress window that lets the program go on;
// Cancel ends the running step. Stops at the first step that does not succeed. First
// finds out whether sudo asks for a password at all; if it does, the password is
// checked alone, and then goes with a line feed first to each step's standard input.
PrivilegedResult runPrivilegedSteps(const QList<PrivilegedStep> &steps, const QString &password, const QString &title, QWidget *parent = nullptr);

// What the user is told at the end.
QString privilegedResultText(const PrivilegedResult &result, bool registering);

// Overwrites the characters before letting go of them, so that a password does not
// linger in freed memory.
void wipe(QString &text);
void wipe(QByteArray &bytes);
