// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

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
        QString burst;
        for (int line = 0; line < 20000; ++line) {
            burst += QStringLiteral("line %1 of a burst from the web manager\n").arg(line);
        }
        burst.chop(1);
        const QByteArray expected = burst.toUtf8() + "\n2026-12-19T01:02:03:  A short entry\nAfter the entries";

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
