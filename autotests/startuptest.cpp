// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "debugoutputsample.h"
#include "webmanagerlaunch.h"

#include <QProcess>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
