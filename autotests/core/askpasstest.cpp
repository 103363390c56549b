// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "askpass.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>

// The program as sudo's askpass helper, against the server that hands it the password.
class AskpassTest : public QObject
{
    Q_OBJECT

    struct Answer
    {
        int exitCode = -1;
        QByteArray output;
    };

    // The helper as sudo starts it: the prompt as its only argument, and little more
    // than the socket in its environment.
    static Answer ask(const QString &socket)
    {
        QProcess helper;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        environment.insert(QLatin1StringView(Askpass::socketVariable), socket);
        helper.setProcessEnvironment(environment);
        QSignalSpy finished(&helper, &QProcess::finished);
        helper.start(QStringLiteral(TELVANE_EXECUTABLE), {QStringLiteral("[sudo] password for astro: ")});
        // The server answers from this event loop, so no blocking wait here.
        if (!finished.wait(20000)) {
            return {};
        }
        return {helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1, helper.readAllStandardOutput()};
    }

private Q_SLOTS:
    void answersOnce_data()
    {
        QTest::addColumn<bool>("armed");
        QTest::addColumn<bool>("ourChild");
        QTest::addColumn<QByteArray>("firstOutput");
        QTest::addColumn<int>("askedAgain");
        QTest::newRow("the armed process's helper") << true << true << QByteArray(" pass word $HOME\n") << 1;
#ifdef SO_PEERCRED
        // Another program of the user's that found the socket.
        QTest::newRow("a stranger") << true << false << QByteArray() << 0;
#endif
        QTest::newRow("not armed") << false << true << QByteArray() << 0;
    }

    void answersOnce()
    {
        QFETCH(bool, armed);
        QFETCH(bool, ourChild);
        QFETCH(QByteArray, firstOutput);
        QFETCH(int, askedAgain);
        QByteArray secret(" pass word $HOME");
        QString socket;
        {
            AskpassServer server;
            QVERIFY2(server.listen(), qPrintable(server.errorString()));
            socket = server.socketPath();
            QCOMPARE(QFileInfo(QFileInfo(socket).path()).permissions() & 0x0077, QFile::Permissions());
            QSignalSpy again(&server, &AskpassServer::askedAgain);
            if (armed) {
                server.answerOnce(secret, [ourChild]() {
                    return ourChild ? QCoreApplication::applicationPid() : qint64(1);
                });
            }

            const Answer first = ask(socket);
            QCOMPARE(first.output, firstOutput);
            QCOMPARE(first.exitCode, firstOutput.isEmpty() ? 1 : 0);
            QCOMPARE(server.answered(), !firstOutput.isEmpty());
            // sudo asks again only after a refused password: nothing then.
            const Answer second = ask(socket);
            QCOMPARE(second.output, QByteArray());
            QCOMPARE(second.exitCode, 1);
            QCOMPARE(again.size(), askedAgain);

            // Armed anew for the next command, it answers once more.
            server.answerOnce(secret, [] {
                return QCoreApplication::applicationPid();
            });
            QCOMPARE(ask(socket).output, QByteArray(" pass word $HOME\n"));
            server.disarm();
            QCOMPARE(ask(socket).exitCode, 1);
        }
        // Gone with the server, folder and all.
        QVERIFY(!QFileInfo::exists(QFileInfo(socket).path()));
        QCOMPARE(ask(socket).exitCode, 1);
    }

    // Started with other arguments, the program is not a helper, whatever the
    // environment says.
    void onlyAsSudosHelper()
    {
        qunsetenv(Askpass::socketVariable);
        QCOMPARE(Askpass::runHelperIfAsked(2), -1);
        qputenv(Askpass::socketVariable, "/nonexistent/telvane-askpass");
        QCOMPARE(Askpass::runHelperIfAsked(2), 1);
        QCOMPARE(Askpass::runHelperIfAsked(3), -1);
        qunsetenv(Askpass::socketVariable);
    }
};

QTEST_GUILESS_MAIN(AskpassTest)
#include "askpasstest.moc"
