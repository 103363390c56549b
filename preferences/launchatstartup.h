// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "askpass.h"
#include "serviceunit.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

// The name of the user who runs the program, from the password database (the
// environment may lie or be empty); empty when the database does not know the user.
QString currentUserName();

namespace LaunchAtStartup
{
// Variables so that the tests can stand in for the password database, wait less
// for a privileged command that hangs and name the askpass helper (empty: this
// program).
extern std::function<QString()> userName;
extern std::chrono::milliseconds stepTimeout;
extern QString askpassProgram;
}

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

// Runs the steps one after another in a progress window that lets the program go on,
// and returns at once; finished gets the result (before the return when nothing could
// run). Cancel ends the running step. Stops at the first step that does not succeed. The
// password is checked alone first, and every step gets it only when sudo asks, from
// the askpass helper, once: a refused password is one failed try, never two. The
// steps' standard input carries their own input only.
void runPrivilegedSteps(const QList<PrivilegedStep> &steps,
                        const QString &password,
                        const QString &title,
                        QWidget *parent,
                        const std::function<void(const PrivilegedResult &)> &finished);

// What the user is told at the end.
QString privilegedResultText(const PrivilegedResult &result, bool registering);
