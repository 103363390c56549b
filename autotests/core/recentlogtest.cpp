// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The latest log entries that scripts can ask for stay within a number and a size:
// an entry of a burst of output holds many lines.
#include "scriptstatus.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class RecentLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptWithinBothLimits_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("kept");
        const QString line(4, QLatin1Char('l'));
        const QString burst(9, QLatin1Char('b'));
        QTest::newRow("few and short") << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("more than the number") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList{u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("more than the size") << QStringList{line, line, line} << QStringList{line, line};
        QTest::newRow("one entry longer than the size stays alone") << QStringList{line, burst} << QStringList{burst};
        QTest::newRow("and goes with the next") << QStringList{burst, line} << QStringList{line};
    }

    void keptWithinBothLimits()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, kept);
        // Three entries, eight characters.
        RecentLogEntries recent(3, 8);
        for (const QString &entry : std::as_const(added)) {
            recent.add(entry);
        }
        QCOMPARE(recent.last(10), kept);
        QCOMPARE(recent.last(1), kept.mid(kept.size() - 1));
        QCOMPARE(recent.last(0), QStringList());
        QCOMPARE(recent.last(-1), QStringList());
    }
};

QTEST_GUILESS_MAIN(RecentLogTest)

#include "recentlogtest.moc"
