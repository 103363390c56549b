// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A value as a unit file must hold it to be read back unchanged (systemd.syntax(7)):
// in double quotes, with backslash, quote and line feed escaped and "%" doubled, so
// that it is no specifier; on a command line also "$" doubled, so that it is no
// variable.
QString systemdQuoted(const QString &value, bool commandLine);

// The systemd unit that starts the program with the system: fourteen lines, each
// ended by a line feed. The values are quoted for systemd; none of them is read as a
// place marker.
QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath);

// One command run with administrator rights, by its name, and all it reads.
struct PrivilegedStep
{
    QStringList command;
    QByteArray input;
};

// Installing the unit from memory, straight into root's file: no file of the user's
// is ever read or moved by root.
QList<PrivilegedStep> registrationSteps(const QString &serviceFilePath, const QString &unitText);
QList<PrivilegedStep> removalSteps(const QString &serviceFilePath);

// The same steps for a terminal, as the user would type them.
QString manualSteps(const QList<PrivilegedStep> &steps);

namespace PrivilegedCommands
{
// Where root's programs are looked for, and who must own them and their folder.
// Variables so that the tests can stand in for the system's folders.
extern QStringList searchFolders;
extern uid_t owner;

// The first program of that name in the search folders that only its owner can
// change, as an absolute path; empty when there is none. The program's own PATH,
// which the settings shape, plays no part.
QString find(const QString &name);

// sudo's arguments for a program given by its absolute path: a password is asked
// (-k) unless a rule spares it, and then through the askpass helper (-A), so that
// standard input reaches the program whole.
QStringList sudoArguments(const QString &program, const QStringList &arguments);

// All that sudo is given: the search folders as PATH, messages in the C locale, so
// that a refused password can be recognised, and where the askpass helper is and
// whom it asks.
QProcessEnvironment sudoEnvironment(const QString &askpassProgram, const QString &askpassSocket);
}

// Whether sudo can take the password: it reads a line, so a line feed, a carriage
// return or a NUL would cut it or turn the rest into another try.
bool passwordFitsSudo(QStringView password);
