// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What scripts get of the log: the latest entries that they can ask for stay within a
// number and a size, as an entry of a burst of output holds many lines; and the
// signals carry a burst only in part, and tell how much they left out.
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

    void signalsCarryABurstInPart()
    {
        // Ten characters a period of a second.
        LogSignalBudget budget(10, 1000);
        QVERIFY(budget.admit(u"12345678", 0));
        // The entry that crosses the limit goes out whole.
        QVERIFY(budget.admit(u"1234\n5678", 10));
        QVERIFY(!budget.admit(u"a\nb\nc", 20));
        QVERIFY(!budget.admit(u"d", 999));
        // Told once the period is over, and once.
        QCOMPARE(budget.takeLeftOut(999), 0);
        QCOMPARE(budget.leftOutDue(), 1000);
        QCOMPARE(budget.takeLeftOut(1000), 4);
        QCOMPARE(budget.takeLeftOut(2000), 0);

        // The next period begins with the next entry, however much later.
        QVERIFY(budget.admit(QString(20, u'x'), 5000));
        QVERIFY(!budget.admit(u"y", 5999));
        QCOMPARE(budget.leftOutDue(), 6000);
        QCOMPARE(budget.takeLeftOut(6000), 1);
        QVERIFY(budget.admit(u"z", 6000));
        QCOMPARE(budget.takeLeftOut(9000), 0);
    }
};

QTEST_GUILESS_MAIN(RecentLogTest)

#include "recentlogtest.moc"
