// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "debugoutputsample.h"
#include "webmanagerlaunch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace
{
const QByteArray rootBox = "Shown: message | Please do not run Telvane as sudo or root.";
const QByteArray firstStartBox = "Shown: message | Please configure the INDI Web Manager.";

// Whether the process catches the signal, from the kernel's own view.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArrayList lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("SigCgt:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
    }
    return false;
}
}

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quitSignalDuringStartUp_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("moment");
        const QList<QPair<int, const char *>> signalNames = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
        for (const auto &[signal, name] : signalNames) {
            for (const char *moment : {"before the event loop", "root box", "hanging request", "first-start box"}) {
                QTest::addRow("%s %s", name, moment) << signal << QString::fromLatin1(moment);
            }
        }
    }

    // A signal at any moment of the start-up ends the program as Quit does, with 0,
    // and soon: also while a box waits for the user or a request for its answer,
    // and before the program has an event loop to read it with.
    void quitSignalDuringStartUp()
    {
        QFETCH(int, signal);
        QFETCH(QString, moment);
        if (moment == QLatin1String("before the event loop") && !QFile::exists(QStringLiteral("/proc/self/status"))) {
            QSKIP("Only where /proc tells which signals a process catches");
        }

        // A web manager that takes the request and never answers it.
        QTcpServer manager;
        QVERIFY(manager.listen(QHostAddress::LocalHost));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString config = home.filePath(QStringLiteral(".config"));
        QVERIFY(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/Telvanerc"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // No Python: the first-start box.
        settings.write(
            "[PythonAndGSCOptions]\nSystemPythonDefault=false\nSystemPython=" + home.filePath(QStringLiteral("no-python")).toUtf8()
            + "\n\n[NetworkConfiguration]\nManagerHostNameOrIP=127.0.0.1\n\n[ManagerConfiguration]\nManagerPortNumberDefault=false\nManagerPortNumber="
            + QByteArray::number(manager.serverPort()) + "\n");
        settings.close();
        // Elsewhere the port is closed, so that the box comes at once.
        if (moment != QLatin1String("hanging request")) {
            manager.close();
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;telvane.messagebox.debug=true"));
        // The box is shown for this name, whoever runs the test.
        environment.insert(QStringLiteral("USER"), moment == QLatin1String("root box") ? QStringLiteral("root") : QStringLiteral("astro"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TELVANE_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted());
        QByteArray output;
        const auto said = [&](const QByteArray &text) {
            output += program.readAllStandardError();
            return output.contains(text);
        };

        if (moment == QLatin1String("before the event loop")) {
            // Sent as soon as the program catches it, long before its first event loop.
            QVERIFY(QTest::qWaitFor(
                [&]() {
                    return catches(program.processId(), signal) || program.state() != QProcess::Running;
                },
                20000));
        } else if (moment == QLatin1String("hanging request")) {
            QVERIFY(QTest::qWaitFor(
                [&]() {
                    return manager.hasPendingConnections();
                },
                20000));
        } else {
            const QByteArray &box = moment == QLatin1String("root box") ? rootBox : firstStartBox;
            QVERIFY2(QTest::qWaitFor(
                         [&]() {
                             return said(box);
                         },
                         20000),
                     output.constData());
        }
        QCOMPARE(program.state(), QProcess::Running);

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), signal);
        QVERIFY2(program.waitForFinished(2000), qPrintable(QStringLiteral("still running %1 ms after the signal").arg(clock.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // Nothing after the root box: no window, no further box.
        if (moment == QLatin1String("root box")) {
            said(QByteArray());
            QVERIFY2(!output.contains(firstStartBox), output.constData());
        }
    }

    void superuserWarning_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("warned");
        QTest::newRow("root") << QStringLiteral("root") << true;
        QTest::newRow("capital R") << QStringLiteral("Root") << false;
        QTest::newRow("trailing blank") << QStringLiteral("root ") << false;
        QTest::newRow("unset") << QString() << false;
        QTest::newRow("ordinary user") << QStringLiteral("astro") << false;
    }

    void superuserWarning()
    {
        QFETCH(QString, user);
        QFETCH(bool, warned);
        QCOMPARE(isSuperuserName(user), warned);
    }

    // Each entry of the debug output comes out whole as soon as it is written, the
    // short one after the long one included, and what other code writes to stderr
    // after them still goes out at once, without a line end or a flush.
    void debugOutputNotHeldBack()
    {
        const QByteArray expected
            = DebugOutputSample::burstEntry().toUtf8() + '\n' + DebugOutputSample::shortEntry().toUtf8() + '\n' + DebugOutputSample::unflushedText;

        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;default.debug=true"));
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(DEBUG_OUTPUT_HELPER), QStringList());
        QVERIFY(helper.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += helper.readAllStandardError()).size() >= expected.size(), 10000);
        QCOMPARE(helper.state(), QProcess::Running);
        QCOMPARE(output, expected);
        helper.closeWriteChannel();
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startuptest.moc"
