// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// What each notification asks of the desktop: whether it stays, and what a click on
// the popup does.
#include "notifications.h"

#include <QTest>

// Calls the notify functions with a recording sender in place of the real one, so that no popup is
// needed. What they send lands in one list; running an event's default action, as a click would,
// adds "window" or "log" to a second one. Both lists start empty for every test and data row,
// which lets the checks count exact entries.
Q_DECLARE_METATYPE(std::function<void()>)

class NotificationsTest : public QObject
{
    Q_OBJECT

private:
    QList<Notifications::Event> sent;
    QStringList calls;

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so one row's events never
    // count in the next. The callbacks are set anew each time as well.
    void init()
    {
        sent.clear();
        calls.clear();
        Notifications::setSender([this](const Notifications::Event &event) {
            sent.append(event);
        });
        Notifications::setShowWindow([this]() {
            calls.append(QStringLiteral("window"));
        });
    }

    // The callbacks hold this object's address, so empty ones replace them before it goes away.
    void cleanupTestCase()
    {
        Notifications::setSender({});
        Notifications::setShowWindow({});
    }

    // The number in "event" picks the call in events(). Rows 2 and 3 send the same notification
    // and differ only in whether a way to show the log is passed along.
    void events_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QString>("click");
        QTest::newRow("server stopped") << 0 << "serverStopped" << false << "window";
        QTest::newRow("not answering") << 1 << "managerNotAnswering" << false << "window";
        QTest::newRow("manager ended") << 2 << "managerEnded" << true << "log";
        QTest::newRow("manager ended, no log") << 3 << "managerEnded" << true << "window";
        QTest::newRow("driver stopped") << 4 << "driverStopped" << true << "window";
    }

    void events()
    {
        QFETCH(int, event);
        QFETCH(QString, id);
        QFETCH(bool, persistent);
        QFETCH(QString, click);
        const auto showLog = [this]() {
            calls.append(QStringLiteral("log"));
        };
        switch (event) {
        case 0:
            Notifications::notifyServerStopped(QStringLiteral("Simulators"));
            break;
        case 1:
            Notifications::notifyManagerNotAnswering();
            break;
        case 2:
            Notifications::notifyManagerEnded(QStringLiteral("signal 9"), {}, showLog);
            break;
        case 3:
            // With no callback for the log, a click falls back to showing the window.
            Notifications::notifyManagerEnded(QStringLiteral("signal 9"), {});
            break;
        default:
            Notifications::notifyDriverStopped(QStringLiteral("Telescope Simulator"));
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().id, id);
        QCOMPARE(sent.first().persistent, persistent);
        // Calling an empty std::function throws, so this is checked before the call.
        QVERIFY(sent.first().defaultAction);
        sent.first().defaultAction();
        // The whole list is compared: a click that opens the log must not bring up the window too.
        QCOMPARE(calls, QStringList{click});
    }

    // A hostile profile or driver name is escaped and cut to the popup's bounds.
    void hostileNames()
    {
        // Markup, a terminal escape sequence, a line of over 5000 characters and 100 line ends,
        // all in one name.
        const QString name = QStringLiteral("<b>\x1b[2J") + QString(5000, QLatin1Char('n')) + QStringLiteral("\n").repeated(100);
        Notifications::notifyServerStopped(name);
        Notifications::notifyDriverStopped(name);
        QCOMPARE(sent.size(), 2);
        for (const Notifications::Event &event : std::as_const(sent)) {
            // The angle brackets arrive as entities, while of the escape sequence only the control
            // character is dropped and "[2J" stays as plain text.
            QVERIFY2(event.text.startsWith(event.id == QStringLiteral("serverStopped") ? QStringLiteral("The INDI server of the profile \"&lt;b&gt;[2Jnnn")
                                                                                       : QStringLiteral("The INDI driver \"&lt;b&gt;[2Jnnn")),
                     qPrintable(event.text.left(80)));
            const QStringList lines = event.text.split(QLatin1Char('\n'));
            QVERIFY(lines.size() <= 15);
            for (const QString &line : lines) {
                // The 8 characters beyond 200 leave room for the escaping: each of the two
                // brackets grows from one character to four, 6 more in all.
                QVERIFY(line.size() <= 200 + 4 * 2);
            }
            QVERIFY(!event.text.contains(QLatin1Char('\x1b')));
        }
    }
};

// No widgets or display are needed, as the sender is replaced; a QCoreApplication is enough.
QTEST_GUILESS_MAIN(NotificationsTest)
#include "notificationstest.moc"
