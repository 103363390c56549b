// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A notification's body stays a popup, whatever comes into it.
#include "notificationbody.h"

#include <QStringList>
#include <QTest>

// Runs NotificationBody::bounded() over a table of bodies and the text expected for each. Control
// characters are dropped or turned into a blank or newline, a line holds at most 200 characters,
// and a body at most 15 lines. Past a limit the ellipsis takes up one place itself, leaving 199
// characters or 14 lines before it.
class NotificationBodyTest : public QObject
{
    Q_OBJECT

private:
    static QString lines(int count, const QString &line)
    {
        QStringList all;
        for (int i = 0; i < count; ++i) {
            all.append(line);
        }
        return all.join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    void bounded_data()
    {
        const QString ellipsis(QChar(0x2026));
        const QString x199(199, QLatin1Char('x'));
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "It ended with exit code 1." << "It ended with exit code 1.";
        QTest::newRow("escaped markup stays") << "in &lt;module&gt; &amp; &quot;x&quot;" << "in &lt;module&gt; &amp; &quot;x&quot;";
        // The escape character goes, but the printable rest of its sequence, such as [31m, stays
        // as ordinary text.
        QTest::newRow("control characters") << QStringLiteral("a\x1b[31mred\x1b[0m\rb\x7f\u0085c") << "a[31mred[0mbc";
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "ab";
        QTest::newRow("tab") << "a\tb" << "a b";
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << "a\nb\nc";
        QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
        QTest::newRow("201 characters") << QString(201, QLatin1Char('x')) << x199 + ellipsis;
        QTest::newRow("1 MiB line") << QString(1 << 20, QLatin1Char('x')) << x199 + ellipsis;
        // An entity is one character on the screen, and never cut in half.
        QTest::newRow("entities count as one") << QString(198, QLatin1Char('x')) + QStringLiteral("&amp;&lt;")
                                               << QString(198, QLatin1Char('x')) + QStringLiteral("&amp;&lt;");
        // 198 letters and three entities make 201 characters, one too many: 199 stay, which are
        // the letters and the whole first entity, and the ellipsis is the 200th.
        QTest::newRow("entity at the cut") << QString(198, QLatin1Char('x')) + QStringLiteral("&amp;&lt;&gt;")
                                           << QString(198, QLatin1Char('x')) + QStringLiteral("&amp;") + ellipsis;
        // Counted in code points: 198 + 2 + 1 = 201, though the string has 203 UTF-16 units. The
        // cut falls between the two pairs, not inside one.
        QTest::newRow("surrogate pair at the cut") << QString(198, QLatin1Char('x')) + QStringLiteral("\U0001F52D\U0001F52Dy")
                                                   << QString(198, QLatin1Char('x')) + QStringLiteral("\U0001F52D") + ellipsis;
        QTest::newRow("15 lines") << lines(15, QStringLiteral("l")) << lines(15, QStringLiteral("l"));
        QTest::newRow("16 lines") << lines(16, QStringLiteral("l")) << lines(14, QStringLiteral("l")) + QLatin1Char('\n') + ellipsis;
        // Both limits at once: each line kept is cut to 199 characters and an ellipsis, and the
        // 15th line is the ellipsis for the other 986.
        QTest::newRow("many long lines") << lines(1000, QString(300, QLatin1Char('y')))
                                         << lines(14, QString(199, QLatin1Char('y')) + ellipsis) + QLatin1Char('\n') + ellipsis;
    }

    void bounded()
    {
        QFETCH(QString, body);
        QFETCH(QString, sent);
        QCOMPARE(NotificationBody::bounded(body), sent);
    }
};

QTEST_GUILESS_MAIN(NotificationBodyTest)
#include "notificationbodytest.moc"
