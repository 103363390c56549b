// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArrayView>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// The password reaches sudo only when sudo asks for it: sudo -A runs the program
// named by SUDO_ASKPASS with the prompt as its only argument and reads the password
// from its output. That program is this one, started in a mode of its own when the
// environment names the socket below: it fetches the password from the running
// program over that socket and prints it. Neither the password nor anything that
// leads to it is on a command line, and sudo closes every inherited descriptor
// before it runs the helper, so a socket is the way in.
namespace Askpass
{
inline constexpr char socketVariable[] = "TELVANE_ASKPASS_SOCKET";

// Called first in main(), before anything else is set up. Returns the exit code of
// the helper when the program was started as one, otherwise -1.
int runHelperIfAsked(int argc);
}

// Hands the password to the helper, once per arming: when sudo asks a second time,
// the password was refused, and the second ask gets nothing.
class AskpassServer : public QObject
{
    Q_OBJECT

public:
    explicit AskpassServer(QObject *parent = nullptr);
    ~AskpassServer() override;

    // In a folder that only the user can enter; false when that fails.
    bool listen();
    QString socketPath() const;
    QString errorString() const;

    // The next helper that asks, if it is a child of the process that parent()
    // names, gets secret; secret must stay as it is until disarm().
    void answerOnce(QByteArrayView secret, std::function<qint64()> parent);
    void disarm();
    bool answered() const;

Q_SIGNALS:
    // The helper of the armed process asked again: the password was refused. Sent
    // while that helper still waits, so that sudo can be ended before it tries more.
    void askedAgain();

private:
    void serve();

    QTemporaryDir folder;
    QLocalServer server;
    QString problem;
    QByteArrayView secret;
    std::function<qint64()> parentProcess;
    bool armed = false;
    bool given = false;
};

// Overwrites the characters before letting go of them, so that a password does not
// linger in freed memory.
void wipe(QString &text);
void wipe(QByteArray &bytes);
