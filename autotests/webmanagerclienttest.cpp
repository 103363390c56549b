// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "webmanagerclient.h"
#include "fakewebmanager.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include <KStatusNotifierItem>

#include <QAccessible>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using Access = MainWindowTestAccess;

namespace
{
// The requests in these tests answer at once; a scripted delay of this length is
// certain to outlast the shortened time-out.
constexpr auto testTimeout = 1000ms;
// In milliseconds, three times testTimeout. post() takes it as the bound that a blocked command
// has to stay under.
constexpr int lateAnswer = 3000;
// An answer that comes soon after the shortened time-out, so that a test can wait for it.
constexpr int justLate = int(testTimeout.count()) + 500;

// The start of a line only: the cause of the error follows it, so the tests compare with
// startsWith or countStartingWith.
const QString errorLine = QStringLiteral("INDI: Error communicating with INDI Web Manager: ");
const QString parseLine = QStringLiteral("INDI: JSon error during parsing ");
const QString timeoutLine = QStringLiteral("Timeout while waiting for response from INDI Server");
// The "1 s" is testTimeout written out, so the two have to be changed together.
const QString noAnswerLine = errorLine + QStringLiteral("no answer from the INDI Web Manager within 1 s");
// %1 takes the address of the request. The tests that go over the limit send 6 MiB.
const QString tooLargeLine = QStringLiteral("INDI: The answer from %1 is larger than 4 MiB and was dropped");
const QString answersAgainLine = QStringLiteral("INDI: The INDI Web Manager answers again");

// Numbers the profiles in the order of their names: "Simulators" and "My Rig" get the ids 1 and 2
// and the ports 7624 and 7625. Tests tell from the port shown which profile the window used.
QByteArray profilesAnswer(const QStringList &names)
{
    QJsonArray profiles;
    int port = 7624;
    for (const QString &name : names) {
        // The id is worked out before port++ in the same list, because a braced list is evaluated
        // from left to right. For the first name that is 7624 - 7623 = 1.
        profiles.append(QJsonObject{{QStringLiteral("id"), port - 7623},
                                    {QStringLiteral("name"), name},
                                    {QStringLiteral("port"), port++},
                                    {QStringLiteral("autostart"), 0},
                                    {QStringLiteral("autoconnect"), 0},
                                    {QStringLiteral("scripts"), QJsonValue::Null}});
    }
    return QJsonDocument(profiles).toJson(QJsonDocument::Compact);
}

// How often the widget told the accessibility layer of a new value while run ran.
int accessibleValueChanges(QObject *widget, const std::function<void()> &run)
{
    // Static because the update handler is a plain function pointer, so the lambda below can
    // capture nothing. Both are set anew on each call, and a call inside run would disturb the
    // count.
    static QObject *watched = nullptr;
    static int changes = 0;
    watched = widget;
    changes = 0;
    // Accessibility is switched on for the run, as widgets may skip their updates while no one
    // listens. The former state and handler are put back afterwards.
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        // Other widgets and other kinds of event pass through the same handler and must not count.
        if (event->object() == watched && event->type() == QAccessible::ValueChanged) {
            ++changes;
        }
    });
    run();
    QAccessible::installUpdateHandler(previous);
    QAccessible::setActive(wasActive);
    return changes;
}

// The state is the text "True" or "False", not a JSON boolean, inside a list of one object. An
// empty profile name stands for a stopped server.
QByteArray statusAnswer(const QString &activeProfile)
{
    const QJsonObject status{{QStringLiteral("status"), activeProfile.isEmpty() ? QStringLiteral("False") : QStringLiteral("True")},
                             {QStringLiteral("active_profile"), activeProfile}};
    return QJsonDocument(QJsonArray{status}).toJson(QJsonDocument::Compact);
}
}

class WebManagerClientTest : public QObject
{
    Q_OBJECT

private:
    // The order matters: members are destroyed from the last to the first, so a window still there
    // at the end goes before the fake and before the environment, whose destructor does not
    // tolerate one.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<FakeWebManager> fake;
    std::unique_ptr<MainWindow> window;

    // Reads through window, so it can be used only between init() and cleanup(), and its result is
    // stale once a test replaces the window.
    Ui::MainWindow *ui()
    {
        return Access::ui(*window);
    }

    static int countStartingWith(const QStringList &lines, const QString &start)
    {
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.startsWith(start);
        });
    }

    QUrl url(const QString &path)
    {
        return QUrl(fake->baseUrl() + path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The normal limit is checked before the next line shortens it. The value is static, so
        // the shortened one holds for all tests of this process.
        QCOMPARE(WebManagerClient::requestTimeout, 5000ms);
        WebManagerClient::requestTimeout = testTimeout;
        environment = std::make_unique<TestEnvironment>();
    }

    void init()
    {
        // Nothing answers the start-up check of the new window.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        window = std::make_unique<MainWindow>();
        MainWindowTestAccess::settle(*window);
        // The tests refresh by hand.
        Access::statusTimer(*window).stop();
        // Drops what the construction logged, so that each test can count its lines from zero.
        ui()->webManagerLog->clear();
        fake = std::make_unique<FakeWebManager>();
        QVERIFY(fake->isListening());
        // Only from here on do the window's requests reach the fake. Its port is known once it
        // listens, which is why the settings are written last.
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(fake->port()));
    }

    void cleanup()
    {
        // The window goes first, so that it never outlives the web manager that its settings point
        // to.
        window.reset();
        fake.reset();
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("managerUrl");
        QTest::addColumn<QString>("serverAddress");
        QTest::newRow("address") << QStringLiteral("192.168.1.5") << QStringLiteral("8624") << QStringLiteral("http://192.168.1.5:8624")
                                 << QStringLiteral("192.168.1.5:7624");
        QTest::newRow("markers are plain text") << QStringLiteral("h%2") << QStringLiteral("%1") << QStringLiteral("http://h%2:%1")
                                                << QStringLiteral("h%2:7624");
    }

    void addresses()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, managerUrl);
        QFETCH(QString, serverAddress);
        Options::setManagerHostNameOrIP(host);
        Options::setManagerPortNumber(port);
        QCOMPARE(MainWindowTestAccess::webManagerURL(*window), managerUrl);
        QCOMPARE(MainWindowTestAccess::indiServerAddress(*window, QStringLiteral("7624")), serverAddress);
    }

    void post_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closeWithoutAnswer");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("logged");
        QTest::newRow("success") << 200 << false << 0 << QString();
        // 200 ms is well within the limit of 1000 ms, so a slow answer counts as a success and
        // logs nothing.
        QTest::newRow("answer within the time-out") << 200 << false << 200 << QString();
        QTest::newRow("404") << 404 << false << 0 << errorLine;
        QTest::newRow("closed without answer") << 200 << true << 0 << errorLine;
        // The answer is due after 1500 ms, 500 ms past the limit. The command has given up by
        // then, yet the test can still wait to see that the late answer does nothing.
        QTest::newRow("time-out") << 200 << false << justLate << timeoutLine;
    }

    void post()
    {
        QFETCH(int, status);
        QFETCH(bool, closeWithoutAnswer);
        QFETCH(int, delay);
        QFETCH(QString, logged);
        FakeWebManager::Answer answer;
        answer.status = status;
        answer.body = R"({"message":"INDI server stopped"})";
        answer.closeWithoutAnswer = closeWithoutAnswer;
        answer.delay = delay;
        fake->setAnswer("POST", WebManagerClient::stopPath, answer);
        // Failed commands are logged even when the program started no web manager.
        Access::webManagerStarted(*window) = false;

        // The wait keeps the event loop running.
        bool otherEventsRan = false;
        // Fires only if stopINDIServer runs the event loop while it waits. The flag is checked
        // only in rows with a delay, since a quick answer may come before the 50 ms are over.
        QTimer::singleShot(50ms, this, [&] {
            otherEventsRan = true;
        });
        QElapsedTimer clock;
        clock.start();
        Access::stopINDIServer(*window);
        QCOMPARE_LT(clock.elapsed(), lateAnswer);
        // The network layer sends a command once more when the connection closes
        // without an answer.
        QVERIFY(!fake->requests().isEmpty());
        // One request, or two where the connection was closed. Each of them has to be the same
        // command with an empty body.
        QCOMPARE_LE(fake->requests().size(), closeWithoutAnswer ? 2 : 1);
        for (const FakeWebManager::Request &request : fake->requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, QByteArray(WebManagerClient::stopPath));
            QCOMPARE(request.body, QByteArray());
        }
        if (delay > 0) {
            QVERIFY(otherEventsRan);
        }

        // An abandoned reply leaves no trace afterwards, not even once its answer was due.
        QTest::qWait(int(std::max<qint64>(100, delay + 300 - clock.elapsed())));
        // In the time-out row the wait above lasts until 1500 + 300 = 1800 ms after the start,
        // past the moment the answer was due. A second line from the abandoned reply would be
        // counted here.
        const QStringList lines = TestHelpers::logTexts(*window);
        QCOMPARE(lines.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
        }
    }

    void postToNobody()
    {
        // Nobody listens on this port, so the command fails at the connection, before any answer.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        Access::startINDIServer(*window);
        const QStringList lines = TestHelpers::logTexts(*window);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(errorLine), qPrintable(lines.first()));
    }

    void startRequest_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << QStringLiteral("Simulators") << QByteArray("/api/server/start/Simulators");
        QTest::newRow("space") << QStringLiteral("My Rig") << QByteArray("/api/server/start/My%20Rig");
        // Sent unencoded, "/api/server/start/../stop" would resolve to "/api/server/stop", which
        // is another command. The encoded slash keeps the name a single step of the path.
        QTest::newRow("slash") << QStringLiteral("../stop") << QByteArray("/api/server/start/..%2Fstop");
        // A bare question mark would end the path and start a query, and the number sign of the
        // next row would start a fragment, which is not sent at all.
        QTest::newRow("query") << QStringLiteral("a?b=c") << QByteArray("/api/server/start/a%3Fb%3Dc");
        QTest::newRow("fragment") << QStringLiteral("a#b") << QByteArray("/api/server/start/a%23b");
        // The percent sign itself is encoded as %25. Left alone, the %20 in the name would be read
        // as a blank and ask for another profile.
        QTest::newRow("percent") << QStringLiteral("100%20") << QByteArray("/api/server/start/100%2520");
        QTest::newRow("non-ASCII") << QStringLiteral("Étoile") << QByteArray("/api/server/start/%C3%89toile");
        // A null text, which startRequest() takes as a sign to leave the box empty.
        QTest::newRow("empty box") << QString() << QByteArray("/api/server/start/");
        // Not steps within the path, but names.
        QTest::newRow("two dots") << QStringLiteral("..") << QByteArray("/api/server/start/%2E%2E");
        QTest::newRow("one dot") << QStringLiteral(".") << QByteArray("/api/server/start/%2E");
        // Only one dot and two dots have a meaning as a step of a path, so three are sent as they
        // are.
        QTest::newRow("three dots") << QStringLiteral("...") << QByteArray("/api/server/start/...");
    }

    void startRequest()
    {
        QFETCH(QString, profile);
        QFETCH(QByteArray, path);
        fake->serveStopped();
        if (!profile.isNull()) {
            ui()->profileBox->addItem(profile);
        }
        Access::startINDIServer(*window);
        // Compares the whole list, so it also fails when the command goes out twice or with
        // another spelling.
        QCOMPARE(fake->paths("POST"), QList<QByteArray>{path});
        // Only the known profile is found; every other name is answered with an error.
        QCOMPARE(TestHelpers::logTexts(*window).size(), profile == QLatin1String("Simulators") ? 0 : 1);
    }

    // A profile named ".." goes out over a socket of its own; it fails and times
    // out as any other command does.
    void startDotProfile_data()
    {
        using M = FakeWebManager::Misbehaviour;
        // The enum values travel through the columns as int and are cast back in the test, which
        // spares registering the type with Qt's meta-object system.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("misbehaviour");
        QTest::addColumn<QString>("logged");
        QTest::newRow("started") << 200 << int(M::None) << QString();
        QTest::newRow("not found") << 404 << int(M::None) << errorLine;
        QTest::newRow("half a header") << 200 << int(M::HalfHeader) << timeoutLine;
        QTest::newRow("reset") << 200 << int(M::Reset) << errorLine;
        // The status 0 is no HTTP status: the test takes it as the sign to point the settings at a
        // closed port.
        QTest::newRow("nobody listens") << 0 << int(M::None) << errorLine;
    }

    void startDotProfile()
    {
        QFETCH(int, status);
        QFETCH(int, misbehaviour);
        QFETCH(QString, logged);
        FakeWebManager::Answer answer;
        answer.status = status;
        answer.body = R"({"message":"INDI server started for profile .."})";
        answer.misbehaviour = FakeWebManager::Misbehaviour(misbehaviour);
        fake->setAnswer("POST", "/api/server/start/%2E%2E", answer);
        if (status == 0) {
            Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        }
        ui()->profileBox->addItem(QStringLiteral(".."));

        QElapsedTimer clock;
        clock.start();
        Access::startINDIServer(*window);
        // 1000 + 1500 = 2500 ms: the time-out and a margin for a loaded machine. It shows that the
        // limit holds on this socket too.
        QCOMPARE_LT(clock.elapsed(), testTimeout.count() + 1500);
        // With a closed port the fake sees no request, so there is nothing to compare.
        if (status != 0) {
            QCOMPARE(fake->paths("POST"), QList<QByteArray>{"/api/server/start/%2E%2E"});
        }
        const QStringList lines = TestHelpers::logTexts(*window);
        QCOMPARE(lines.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
        }
    }

    void refreshShowsRunningServer()
    {
        // The second driver has an empty first text, and the list has to show its second one. In
        // the third the source's double backslash puts a JSON escape into the answer, which is
        // read as a line break.
        fake->serveRunning("Simulators",
                           {FakeWebManager::driver("Telescope Simulator", "Telescope Simulator"),
                            FakeWebManager::driver("", "CCD Simulator"),
                            FakeWebManager::driver("Focuser\\nAux", "Focuser")});
        MainWindowTestAccess::refreshStatus(*window);

        // The order of a whole tick: the status, then the profiles, and the drivers last, which
        // are asked for only when the server runs.
        QCOMPARE(fake->paths("GET"),
                 (QList<QByteArray>{WebManagerClient::serverStatusPath, WebManagerClient::profilesPath, WebManagerClient::runningDriversPath}));
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));
        QCOMPARE(Access::serverStatusAction(*window)->text(), QStringLiteral("INDI Server: Online"));
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), QStringList{QStringLiteral("Simulators")});
        QCOMPARE(ui()->profileBox->currentText(), QStringLiteral("Simulators"));
        QVERIFY(!ui()->profileBox->isEnabled());
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
        // The cursor at the start keeps the beginning of a long address in view, where a line edit
        // would otherwise scroll to its end.
        QCOMPARE(ui()->displayINDIServerPath->cursorPosition(), 0);
        // A line break within a label does not make two entries.
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay),
                 (QStringList{QStringLiteral("Telescope Simulator"), QStringLiteral("CCD Simulator"), QStringLiteral("Focuser Aux")}));
        QVERIFY(!ui()->driversDisplay->item(0)->icon().isNull());
        QVERIFY(TestHelpers::logTexts(*window).isEmpty());
    }

    void refreshShowsStoppedServer()
    {
        fake->serveStopped();
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, profilesAnswer({QStringLiteral("Simulators"), QStringLiteral("My Rig")}));
        // Put there by the test and not by a refresh: a tick with a stopped server has to empty
        // the list itself.
        ui()->driversDisplay->addItem(QStringLiteral("left over"));
        MainWindowTestAccess::refreshStatus(*window);

        // No request for the running drivers, since a stopped server has none.
        QCOMPARE(fake->paths("GET"), (QList<QByteArray>{WebManagerClient::serverStatusPath, WebManagerClient::profilesPath}));
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), (QStringList{QStringLiteral("Simulators"), QStringLiteral("My Rig")}));
        QCOMPARE(ui()->profileBox->currentIndex(), 0);
        QVERIFY(ui()->profileBox->isEnabled());
        // The port is that of the selected profile, here the first one with 7624.
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
        QCOMPARE(ui()->driversDisplay->count(), 0);
        QVERIFY(Access::shownDrivers(*window).isEmpty());
    }

    void refreshWithoutWebManager_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("not started by the program") << false;
        QTest::newRow("started by the program") << true;
    }

    void refreshWithoutWebManager()
    {
        QFETCH(bool, started);
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->driversDisplay->count(), 1);

        // The web manager goes away.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        // The flag decides whether a failed refresh is logged at all: without a web manager
        // started by the program, silence is the normal state and leaves no line.
        Access::webManagerStarted(*window) = started;
        MainWindowTestAccess::refreshStatus(*window);

        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(ui()->profileBox->count(), 0);
        // The host and the colon stay, but without profiles there is no port to put after them.
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:"));
        QCOMPARE(ui()->driversDisplay->count(), 0);
        // Both requests of the tick fail alike: one line.
        const QStringList lines = TestHelpers::logTexts(*window);
        QCOMPARE(lines.size(), started ? 1 : 0);
        // All lines have to be error lines; this also holds for the row in which there are none.
        QCOMPARE(countStartingWith(lines, errorLine), lines.size());

        // Not again while it repeats; and said when it is over.
        MainWindowTestAccess::refreshStatus(*window);
        // The same failure in the next tick adds no line, so a web manager that stays away does
        // not fill the log second by second.
        QCOMPARE(TestHelpers::logTexts(*window), lines);
        Options::setManagerPortNumber(QString::number(fake->port()));
        MainWindowTestAccess::refreshStatus(*window);
        // One line for the failure and one for its end. Where the failure was not logged, its end
        // is not either.
        QCOMPARE(TestHelpers::logTexts(*window).size(), started ? 2 : 0);
        if (started) {
            QCOMPARE(TestHelpers::logTexts(*window).last(), answersAgainLine);
        }
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));
    }

    void runningServerWithoutDrivers()
    {
        fake->serveRunning("Simulators", {});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));
        QCOMPARE(ui()->driversDisplay->count(), 0);

        // Nor after drivers were shown.
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->driversDisplay->count(), 1);
        // An empty list differs from the one shown, so it has to clear the display rather than
        // count as nothing to do.
        fake->serveRunning("Simulators", {});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->driversDisplay->count(), 0);
    }

    void driversListRebuiltOnlyOnChange()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        // Made after the first refresh, so it counts only the rows that the second one inserts.
        QSignalSpy inserted(ui()->driversDisplay->model(), &QAbstractItemModel::rowsInserted);
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(inserted.size(), 0);

        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator"), FakeWebManager::driver("Focuser", "Focuser")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay), (QStringList{QStringLiteral("CCD Simulator"), QStringLiteral("Focuser")}));
        // The labels are remembered as one text with a line break between them. A line break
        // within a label would make that text ambiguous, which is why refreshShowsRunningServer
        // expects it as a blank.
        QCOMPARE(Access::shownDrivers(*window), QStringLiteral("CCD Simulator\nFocuser"));
    }

    void profileBoxRefill_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("newProfiles");
        QTest::addColumn<QString>("newActive");
        QTest::addColumn<bool>("refilled");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("selected");

        const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
        const QStringList ba{QStringLiteral("B"), QStringLiteral("A")};
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        // The user picked the last profile before the second tick.
        QTest::newRow("unchanged") << ab << QString() << ab << QString() << false << ab << b;
        // The selection is kept by name and not by place: the user chose B at index 1, and it
        // stays selected at index 0.
        QTest::newRow("order changed") << ab << QString() << ba << QString() << true << ba << b;
        QTest::newRow("profile added") << QStringList{a} << QString() << ab << QString() << true << ab << a;
        // One name with a comma is not the two names on either side of it.
        QTest::newRow("same text joined with commas") << QStringList{QStringLiteral("A,B")} << QString() << ab << QString() << true << ab << a;
        // In the rows from here on the profiles stay the same and the active one alone decides. A
        // change of it refills the box and selects the running profile.
        QTest::newRow("server starts") << ab << QString() << ab << b << true << ab << b;
        QTest::newRow("still running") << ab << b << ab << b << false << ab << b;
        // When nothing runs any more the first profile is selected, not the one that ran last.
        QTest::newRow("server stops") << ab << b << ab << QString() << true << ab << a;
        QTest::newRow("other profile runs") << ab << b << ab << a << true << ab << a;
    }

    void profileBoxRefill()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QString, active);
        QFETCH(QStringList, newProfiles);
        QFETCH(QString, newActive);
        QFETCH(bool, refilled);
        QFETCH(QStringList, shown);
        QFETCH(QString, selected);

        // A running server's web manager lists its drivers; a failed request would
        // make the tick count as unanswered.
        fake->setAnswer("GET", WebManagerClient::runningDriversPath, 200, "[]");
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, 200, statusAnswer(active));
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, profilesAnswer(profiles));
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), profiles);
        // Plays the user's choice: the last entry is B for the list A, B. The second tick then has
        // to keep it or replace it.
        ui()->profileBox->setCurrentIndex(ui()->profileBox->count() - 1);

        fake->setAnswer("GET", WebManagerClient::serverStatusPath, 200, statusAnswer(newActive));
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, profilesAnswer(newProfiles));
        // Made after the first tick, so inserted rows mean that the second one refilled the box.
        QSignalSpy inserted(ui()->profileBox->model(), &QAbstractItemModel::rowsInserted);
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(!inserted.isEmpty(), refilled);
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), shown);
        QCOMPARE(ui()->profileBox->currentText(), selected);
        // The box can be used only while no profile is active, as a choice would have no effect on
        // a running server.
        QCOMPARE(ui()->profileBox->isEnabled(), newActive.isEmpty());
        if (refilled) {
            QCOMPARE(Access::shownProfiles(*window), newProfiles);
            QCOMPARE(Access::shownActiveProfile(*window), newActive);
        }
    }

    void runningWithoutActiveProfile()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        // Replaces the status that serveRunning scripted by one that says running but has no
        // active_profile. The window must rely on the status alone for "Online" and for the
        // disabled box.
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, 200, R"([{"status":"True"}])");
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, profilesAnswer({QStringLiteral("Simulators"), QStringLiteral("My Rig")}));
        MainWindowTestAccess::refreshStatus(*window);

        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));
        QVERIFY(!ui()->profileBox->isEnabled());
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), (QStringList{QStringLiteral("Simulators"), QStringLiteral("My Rig")}));
        QCOMPARE(ui()->profileBox->currentIndex(), 0);
        QVERIFY(Access::shownActiveProfile(*window).isEmpty());
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay), QStringList{QStringLiteral("CCD Simulator")});
    }

    void offlineStopsPollUntilRestart()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->driversDisplay->count(), 1);
        // The timer has to run here, or the silence checked below would prove nothing about
        // setManagerOffline.
        Access::statusTimer(*window).start();

        Access::setManagerOffline(*window);
        fake->clearRequests();
        // The timer's interval is 1000 ms, so at least one tick would fall into this wait if it
        // were still running.
        QTest::qWait(1500);
        QCOMPARE(fake->requests().size(), 0);
        QCOMPARE(ui()->profileBox->count(), 0);
        QCOMPARE(ui()->driversDisplay->count(), 0);
        // Empty altogether, unlike after a failed tick, which leaves the host and a colon.
        QVERIFY(ui()->displayINDIServerPath->text().isEmpty());

        // As startWebManager does.
        Access::statusTimer(*window).start();
        // The first tick comes a second after the start, so the list is polled until it is filled.
        QTRY_COMPARE(TestHelpers::listItems(ui()->driversDisplay), QStringList{QStringLiteral("CCD Simulator")});
        Access::statusTimer(*window).stop();
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), QStringList{QStringLiteral("Simulators")});
        QCOMPARE(ui()->profileBox->currentText(), QStringLiteral("Simulators"));
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
    }

    // The web manager is stopped while a refresh waits for its profiles: the window
    // stays as setManagerOffline left it, and nothing more is asked.
    void offlineDuringRefreshStays()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        FakeWebManager::Answer slowProfiles;
        slowProfiles.body = profilesAnswer({QStringLiteral("Simulators")});
        // The status is answered at once and the profiles after 400 ms, so the call at 100 ms
        // normally falls into the wait for the profiles.
        slowProfiles.delay = 400;
        fake->setAnswer("GET", WebManagerClient::profilesPath, slowProfiles);
        bool offline = false;
        QTimer::singleShot(100ms, this, [&] {
            offline = true;
            Access::setManagerOffline(*window);
        });
        // Runs the event loop while it waits, which is how the timer above gets to stop the web
        // manager in the middle of the refresh.
        MainWindowTestAccess::refreshStatus(*window);

        QVERIFY(offline);
        // Under load the reset may come while the status still waits.
        QVERIFY(!fake->paths("GET").contains(WebManagerClient::runningDriversPath));
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(Access::serverStatusAction(*window)->text(), QStringLiteral("INDI Server: Offline"));
        QCOMPARE(ui()->profileBox->count(), 0);
        QCOMPARE(ui()->driversDisplay->count(), 0);
        QVERIFY(ui()->displayINDIServerPath->text().isEmpty());
        // The rest of the interrupted refresh must not start the timer again either.
        QVERIFY(!Access::statusTimer(*window).isActive());
    }

    void userChoiceSurvivesTicks()
    {
        fake->serveStopped();
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, profilesAnswer({QStringLiteral("Simulators"), QStringLiteral("My Rig")}));
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));

        ui()->profileBox->setCurrentIndex(1);
        fake->clearRequests();
        // Two ticks of the status timer itself.
        Access::statusTimer(*window).start();
        // Two ticks of two requests each, status and profiles, as a stopped server is not asked
        // for drivers.
        QVERIFY(fake->waitForRequests(4));
        Access::statusTimer(*window).stop();
        QCOMPARE(ui()->profileBox->currentText(), QStringLiteral("My Rig"));
        // The second profile has the port 7625, so the address follows the choice and not the
        // first entry.
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7625"));

        // The start command asks for the chosen profile, percent-encoded.
        Access::startINDIServer(*window);
        QCOMPARE(fake->paths("POST"), QList<QByteArray>{"/api/server/start/My%20Rig"});
    }

    void statusTimerRunsFromConstruction()
    {
        // A window of its own, because init() has already stopped the timer of the shared one. It
        // is destroyed at the end of the function, well before the environment.
        MainWindow fresh;
        MainWindowTestAccess::settle(fresh);
        QTimer &timer = Access::statusTimer(fresh);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1000);
        QVERIFY(!timer.isSingleShot());
    }

    void refreshDuringRefreshIsSkipped()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        FakeWebManager::Answer slowStatus;
        slowStatus.body = statusAnswer(QStringLiteral("Simulators"));
        // Leaves time for the second call at 50 ms, while the first still waits for its status.
        slowStatus.delay = 300;
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, slowStatus);

        // A host chosen while the first waits for its status answer, as the host
        // list does it: the running refresh asks the first web manager to its end.
        FakeWebManager other;
        other.serveStopped();
        bool asked = false;
        QTimer::singleShot(50ms, this, [&] {
            asked = true;
            Options::setManagerPortNumber(QString::number(other.port()));
            MainWindowTestAccess::refreshStatus(*window);
        });
        MainWindowTestAccess::refreshStatus(*window);
        // Without this the test would also pass if the second call had never happened.
        QVERIFY(asked);
        QCOMPARE(fake->paths("GET"),
                 (QList<QByteArray>{WebManagerClient::serverStatusPath, WebManagerClient::profilesPath, WebManagerClient::runningDriversPath}));
        // The second call returned without asking anyone, and the three requests above went to the
        // first web manager although the setting had changed in between.
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));

        // The next one runs again.
        Options::setManagerPortNumber(QString::number(fake->port()));
        // Forgets the three requests of the first refresh, so that the count below is that of the
        // next one alone.
        fake->clearRequests();
        fake->serveStopped();
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(fake->paths("GET").size(), 2);
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Offline"));
    }

    void hostileWebManager_data()
    {
        using M = FakeWebManager::Misbehaviour;
        QTest::addColumn<int>("misbehaviour");
        QTest::addColumn<bool>("announceSize");
        // What is logged, once; empty for an answer that is too large.
        QTest::addColumn<QString>("logged");
        // The requests that misbehave; the others answer as a running server's do.
        QTest::addColumn<QByteArrayList>("paths");
        const QByteArrayList all{WebManagerClient::serverStatusPath, WebManagerClient::profilesPath, WebManagerClient::runningDriversPath};
        // Something keeps arriving in this row, so a limit on silence alone would never end the
        // request. The whole answer has to be there in time.
        QTest::newRow("one byte at a time") << int(M::Dribble) << false << noAnswerLine << all;
        QTest::newRow("never finishes") << int(M::NeverFinish) << false << noAnswerLine << all;
        QTest::newRow("half a header") << int(M::HalfHeader) << false << noAnswerLine << all;
        QTest::newRow("too much") << int(M::Flood) << false << QString() << all;
        // Here the size is announced beforehand, in the row above it is not; both have to end in
        // the same line.
        QTest::newRow("too much, announced") << int(M::Flood) << true << QString() << all;
        QTest::newRow("reset") << int(M::Reset) << false << errorLine << all;
        // The status answers, a later request of the tick fails: shown as no answer.
        QTest::newRow("status answers, profiles reset") << int(M::Reset) << false << errorLine << QByteArrayList{WebManagerClient::profilesPath};
        QTest::newRow("status answers, drivers time out")
            << int(M::NeverFinish) << false << noAnswerLine << QByteArrayList{WebManagerClient::runningDriversPath};
    }

    // Whatever the web manager does, a tick ends within its deadline, shows one
    // state, logs the failure once, and the next ticks poll again.
    void hostileWebManager()
    {
        QFETCH(int, misbehaviour);
        QFETCH(bool, announceSize);
        QFETCH(QString, logged);
        QFETCH(QByteArrayList, paths);
        // Starts from a full display, so that the checks after the failure show that old drivers
        // and profiles are taken away.
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay), QStringList{QStringLiteral("CCD Simulator")});
        // Makes the failures appear in the log; for a web manager that the program did not start
        // they would be left out.
        Access::webManagerStarted(*window) = true;

        for (const QByteArray &path : std::as_const(paths)) {
            FakeWebManager::Answer answer;
            answer.body = path == WebManagerClient::serverStatusPath ? statusAnswer(QStringLiteral("Simulators")) : QByteArray("[]");
            answer.misbehaviour = FakeWebManager::Misbehaviour(misbehaviour);
            // 6 MiB, above the limit of 4 MiB that the log line names.
            answer.floodSize = 6 * 1024 * 1024;
            answer.announceSize = announceSize;
            fake->setAnswer("GET", path, answer);
        }
        // An answer that is too large is logged with its address, so the status and the profiles
        // give one line each. No line is expected for the drivers. The other rows share a single
        // line for the whole tick.
        const QStringList expected = logged.isEmpty() ? QStringList{tooLargeLine.arg(fake->baseUrl() + QLatin1StringView(WebManagerClient::serverStatusPath)),
                                                                    tooLargeLine.arg(fake->baseUrl() + QLatin1StringView(WebManagerClient::profilesPath))}
                                                      : QStringList{logged};

        // The second round has to end in the same state and add nothing to the log, which is
        // counted only after both.
        for (int tick = 0; tick < 2; ++tick) {
            QElapsedTimer clock;
            clock.start();
            MainWindowTestAccess::refreshStatus(*window);
            // 2500 ms for the whole tick. Three requests that each waited out the limit of 1000 ms
            // in turn would take 3000 ms and fail.
            QCOMPARE_LT(clock.elapsed(), testTimeout.count() + 1500);
            QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Offline"));
            QCOMPARE(Access::serverStatusAction(*window)->text(), QStringLiteral("INDI Server: Offline"));
            QCOMPARE(ui()->profileBox->count(), 0);
            // Without an answer no server is known to run, so the box is enabled again although it
            // is empty.
            QVERIFY(ui()->profileBox->isEnabled());
            QCOMPARE(ui()->driversDisplay->count(), 0);
            QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:"));
        }
        const QStringList lines = TestHelpers::logTexts(*window);
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(lines[i].startsWith(expected[i]), qPrintable(lines[i]));
        }

        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->serverStatusDisplay->text(), QStringLiteral("Online"));
        QCOMPARE(TestHelpers::comboItems(ui()->profileBox), QStringList{QStringLiteral("Simulators")});
        QVERIFY(!ui()->profileBox->isEnabled());
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay), QStringList{QStringLiteral("CCD Simulator")});
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
        // Skips the lines counted before, so exactly one new line may follow, the one about the
        // recovery.
        QCOMPARE(TestHelpers::logTexts(*window).mid(lines.size()), QStringList{answersAgainLine});
    }

    void commandToHostileWebManager_data()
    {
        using M = FakeWebManager::Misbehaviour;
        QTest::addColumn<int>("misbehaviour");
        QTest::addColumn<QString>("logged");
        QTest::newRow("one byte at a time") << int(M::Dribble) << timeoutLine;
        QTest::newRow("half a header") << int(M::HalfHeader) << timeoutLine;
        // Still has its %1: the data are built before init() makes the fake, so its address is not
        // known yet and the test fills it in.
        QTest::newRow("too much") << int(M::Flood) << tooLargeLine;
    }

    void commandToHostileWebManager()
    {
        QFETCH(int, misbehaviour);
        QFETCH(QString, logged);
        FakeWebManager::Answer answer;
        answer.body = R"({"message":"INDI server stopped"})";
        answer.misbehaviour = FakeWebManager::Misbehaviour(misbehaviour);
        answer.floodSize = 6 * 1024 * 1024;
        fake->setAnswer("POST", WebManagerClient::stopPath, answer);
        QElapsedTimer clock;
        clock.start();
        Access::stopINDIServer(*window);
        QCOMPARE_LT(clock.elapsed(), testTimeout.count() + 1500);
        if (logged == tooLargeLine) {
            logged = logged.arg(fake->baseUrl() + QLatin1StringView(WebManagerClient::stopPath));
        }
        // Compares the whole line and not just its start, so one exact line is expected for each
        // kind of failure.
        QCOMPARE(TestHelpers::logTexts(*window), QStringList{logged});
    }

    // The port comes from the profiles that this tick fetched, with one request.
    void profilesOncePerTick()
    {
        fake->serveStopped();
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));

        // Same name but another port, so a port kept from the tick before would show up as 7624.
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, R"([{"name":"Simulators","port":7630}])");
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7630"));

        // A failed request for the profiles leaves no port to show; the one from the tick before
        // must not remain.
        fake->setAnswer("GET", WebManagerClient::profilesPath, 500, R"({"detail":"x"})");
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:"));
        // Three ticks, three requests: neither the box nor the address asks for the profiles a
        // second time.
        QCOMPARE(fake->paths("GET").count(WebManagerClient::profilesPath), 3);
    }

    // All requests of the window go over one connection, kept between them.
    void oneConnectionForAllRequests()
    {
        // Set before the first request, so that the fake leaves the very first connection open.
        fake->setKeepAlive(true);
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        for (int tick = 0; tick < 3; ++tick) {
            MainWindowTestAccess::refreshStatus(*window);
        }
        Access::stopINDIServer(*window);
        // Three ticks with three requests each and one stop command, 3 * 3 + 1 = 10, all on the
        // single connection checked next.
        QCOMPARE(fake->requests().size(), 10);
        QCOMPARE(fake->connectionCount(), 1);
        QCOMPARE(TestHelpers::listItems(ui()->driversDisplay), QStringList{QStringLiteral("CCD Simulator")});
    }

    void widgetsWrittenOnlyOnChange()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "CCD Simulator")});
        MainWindowTestAccess::refreshStatus(*window);
        // The spies are made after the first refresh has filled the widgets, so they count only
        // what later ticks write.
        QSignalSpy address(ui()->displayINDIServerPath, &QLineEdit::textChanged);
        QSignalSpy profiles(ui()->profileBox->model(), &QAbstractItemModel::rowsInserted);
        // Clearing a list widget resets its model, so this counts how often the list was emptied.
        QSignalSpy drivers(ui()->driversDisplay->model(), &QAbstractItemModel::modelReset);
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(profiles.size(), 0);
        QCOMPARE(drivers.size(), 0);

        // The server stops: the box is refilled and the list emptied, once.
        fake->serveStopped();
        MainWindowTestAccess::refreshStatus(*window);
        // The second tick finds the same stopped server, so the counts below stay at one.
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(drivers.size(), 1);
        // The profile and its port are the same as before, so the address is not written again
        // even though the box was refilled.
        QCOMPARE(address.size(), 0);
        QCOMPARE(ui()->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));

        // No profiles: the empty box is not cleared again every tick, which would
        // tell a screen reader of a change each time.
        fake->setAnswer("GET", WebManagerClient::profilesPath, 200, "[]");
        // This tick empties the box, which is a real change. Only the two after it are counted,
        // and they must report nothing.
        MainWindowTestAccess::refreshStatus(*window);
        QCOMPARE(ui()->profileBox->count(), 0);
        QCOMPARE(accessibleValueChanges(ui()->profileBox,
                                        [&] {
                                            MainWindowTestAccess::refreshStatus(*window);
                                            MainWindowTestAccess::refreshStatus(*window);
                                        }),
                 0);
    }

    // The own web manager runs but stops answering: after the silence its indicator and
    // the tray say so, and "Online" comes back with its next answer.
    void silentWebManagerReadsNotAnswering()
    {
        const auto silence = WebManagerClient::silentIndicatorTime;
        const QString program = ExternalPrograms::systemIndiWeb;
        // Puts the static values and the environment variable back on each way out, also when a
        // failed check returns early, so that later tests do not inherit them.
        const auto restore = qScopeGuard([&]() {
            WebManagerClient::silentIndicatorTime = silence;
            ExternalPrograms::systemIndiWeb = program;
            qunsetenv("FAKE_INDI_WEB_EXIT");
        });
        // Shortened so that the test need not wait for the normal time; it is longer than a single
        // time-out of 1000 ms.
        WebManagerClient::silentIndicatorTime = 1500ms;
        ExternalPrograms::systemIndiWeb = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.sh");
        // The script inherits the environment, so this has to be set before startWebManager runs
        // it.
        qputenv("FAKE_INDI_WEB_EXIT", "wait");
        // The window from init() was constructed while the earlier program path was set, so
        // another one is made now. The old one goes first, so that there are never two.
        window.reset();
        window = std::make_unique<MainWindow>();
        MainWindowTestAccess::settle(*window);
        Access::statusTimer(*window).stop();
        fake->serveRunning("Simulators", {});
        Access::startWebManager(*window);
        QVERIFY(Access::webManagerStarted(*window));
        // Starting the web manager also starts the timer, which is stopped again so that the next
        // refresh is the test's own.
        Access::statusTimer(*window).stop();
        MainWindowTestAccess::refreshStatus(*window);
        // The starting point has to be "Online", or the later change would prove nothing.
        QCOMPARE(ui()->statusDisplay->text(), QStringLiteral("Online"));

        fake->misbehave(FakeWebManager::Misbehaviour::NeverFinish);
        // The silence has to last over several ticks, so the timer does the polling from here on.
        Access::statusTimer(*window).start();
        // Ticks that time out and the silence of 1500 ms take a few seconds together; 8000 ms is
        // the limit for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(ui()->statusDisplay->text(), QStringLiteral("Not answering"), 8000);
        QCOMPARE(ui()->statusDisplay->styleSheet(), QStringLiteral("QLineEdit {background-color: orange;}"));
        QCOMPARE(Access::managerStatusAction(*window)->text(), QStringLiteral("Manager: Not answering"));
        auto *tray = window->findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        QVERIFY2(tray->toolTipSubTitle().contains(QStringLiteral("INDI Web Manager: Not answering")), qPrintable(tray->toolTipSubTitle()));

        fake->misbehave(FakeWebManager::Misbehaviour::None);
        // One answered tick is enough for "Online", without any new start of the web manager.
        QTRY_COMPARE_WITH_TIMEOUT(ui()->statusDisplay->text(), QStringLiteral("Online"), 5000);
        QVERIFY(!tray->toolTipSubTitle().contains(QStringLiteral("Not answering")));
        Access::statusTimer(*window).stop();
        // Ends the script that startWebManager launched before the window is destroyed. The guard
        // puts the settings back only after this.
        Access::stopWebManager(*window);
    }
};

QTEST_MAIN(WebManagerClientTest)
#include "webmanagerclienttest.moc"
