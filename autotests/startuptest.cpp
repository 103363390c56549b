// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "webmanagerlaunch.h"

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
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startuptest.moc"
