// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakewebmanager.h"
#include "icontheme.h"
#include "mainwindowtestaccess.h"
#include "managerlog.h"
#include "messagebox.h"
#include "options.h"
#include "profilebox.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include "links.h"

#include <KLocalizedString>
#include <KStandardShortcut>
#include <KStatusNotifierItem>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, int *count)
        : type(type)
        , count(count)
    {
    }

protected:
    // Observes without interfering: whatever the type, the result is false, so the event still
    // goes on to the watched object. Returning true would swallow a style change and alter the
    // very behaviour under test.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type) {
            ++*count;
        }
        return false;
    }

private:
    QEvent::Type type;
    // Points to the caller's variable and is not owned here. The count is never reset by the
    // filter, so the caller sets it to zero first, and the variable must live as long as events
    // can still arrive.
    int *count;
};

// Lets a TrayLight be stored in a QVariant, which addColumn and QFETCH need in
// trayFollowsIndicators.
Q_DECLARE_METATYPE(TrayLight)

class MainWindowShellTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the test functions from initTestCase to cleanupTestCase. Its messages and
    // notifications lists outlive a single test, so a test that counts entries clears the list
    // first, and does so after its window has settled if start-up entries must not count.
    TestEnvironment *environment = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    // The middle rows sit on both sides of the limit: 99 is the last lightness for the dark set
    // and 100 the first for the other one. The outer rows cover the ends of the range, 0 and 255.
    void iconSetFollowsLightness_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black") << 0 << true;
        QTest::newRow("99") << 99 << true;
        QTest::newRow("100") << 100 << false;
        QTest::newRow("white") << 255 << false;
    }

    void iconSetFollowsLightness()
    {
        QFETCH(int, lightness);
        QFETCH(bool, dark);
        QCOMPARE(usesDarkIcons(lightness), dark);
        QCOMPARE(themedIcon(QStringLiteral("configure"), dark),
                 dark ? QStringLiteral(":/media/icons/configure-dark.svg") : QStringLiteral(":/media/icons/configure.svg"));
        // Comparing the path alone would pass even if the image had not been built into the
        // resources, so the file itself is looked up too.
        QVERIFY(QFile::exists(themedIcon(QStringLiteral("configure"), dark)));
    }

    void constructorChoosesIconSet_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("99") << 99 << "-dark";
        QTest::newRow("100") << 100 << "";
    }

    void constructorChoosesIconSet()
    {
        QFETCH(int, lightness);
        QFETCH(QString, suffix);
        // The palette is global to the application, so it is saved and put back. It must be
        // changed before the window is made, because the constructor is what picks the icons. No
        // check stands between the change and the restore: a failing check returns at once and
        // would leave the palette changed for later tests.
        const QPalette saved = QApplication::palette();
        QPalette palette = saved;
        palette.setColor(QPalette::Window, QColor::fromHsl(200, 40, lightness));
        QApplication::setPalette(palette);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        QApplication::setPalette(saved);

        auto *ui = MainWindowTestAccess::ui(window);
        const QList<QPair<QPushButton *, QString>> buttons = {
            {ui->stopWebManager, QStringLiteral("media-playback-stop")},
            {ui->stopINDIServer, QStringLiteral("media-playback-stop")},
            {ui->restartWebManager, QStringLiteral("media-playback-start")},
            {ui->startINDIServer, QStringLiteral("media-playback-start")},
            {ui->configureWebManager, QStringLiteral("configure")},
            {ui->configureINDIServer, QStringLiteral("configure")},
            {ui->restartDriver, QStringLiteral("view-refresh")},
            {ui->copyManagerToClipboard, QStringLiteral("edit-copy")},
            {ui->copyServerToClipboard, QStringLiteral("edit-copy")},
        };
        for (const auto &[button, glyph] : buttons) {
            const QString path = QStringLiteral(":/media/icons/%1%2.svg").arg(glyph, suffix);
            // QIcon has no comparison, so icons are compared as images rendered at 32 pixels. The
            // null check comes first because two icons that both fail to load would give equal
            // null images and pass unnoticed.
            const QImage expected = QIcon(path).pixmap(32).toImage();
            QVERIFY2(!expected.isNull(), qPrintable(path));
            QVERIFY2(button->icon().pixmap(32).toImage() == expected, qPrintable(button->objectName()));
        }
    }

    // Registering with the tray host waits on the session bus: it comes after the
    // window is shown, and the item is there when the constructor ends.
    void trayItemMadeAfterShow()
    {
        // Records whether the window already had a tray item at its first Show event. This has to
        // be caught from outside, because the event arrives while the MainWindow constructor is
        // still running and the test has no window to ask yet.
        struct FirstShow : QObject
        {
            bool seen = false;
            bool trayItemThen = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *window = qobject_cast<MainWindow *>(watched);
                // The order of the conditions matters: std::exchange sets seen just when a main
                // window gets a Show event, so events of other objects do not use up the one
                // chance. A later Show finds seen already true and leaves the recorded answer
                // alone.
                if (window && event->type() == QEvent::Show && !std::exchange(seen, true)) {
                    trayItemThen = window->findChild<KStatusNotifierItem *>() != nullptr;
                }
                return false;
            }
        } firstShow;
        // Installed on the application because the window does not exist yet. A filter there sees
        // the events of the other objects too, which is why the cast to MainWindow is needed.
        qApp->installEventFilter(&firstShow);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        qApp->removeEventFilter(&firstShow);
        QVERIFY(firstShow.seen);
        QVERIFY(!firstShow.trayItemThen);
        auto *tray = window.findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        // Made with a shown window as its parent, it would show and hide it by itself
        // too, on top of toggleFromTray.
        QVERIFY(!tray->associatedWindow());
    }

    // The start-up check waits for the web manager's answers, and meanwhile the shown
    // window is painted; the tray item registers with the tray host after it, yet
    // before the check asks whether to quit the web manager it found.
    void trayItemMadeAfterFirstPaint()
    {
        FakeWebManager manager;
        manager.serveStopped();
        // The port has to point to the fake manager before the window is made, since the start-up
        // check belongs to the window's start and must find something that answers there.
        Options::setManagerPortNumber(QString::number(manager.port()));
        // A guard, not a plain call at the end, so that the port is also changed back when a
        // failing check leaves the function early. Windows of later tests would otherwise look for
        // this manager.
        const auto restorePort = qScopeGuard([] {
            Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        });
        // Searches the application's top-level widgets instead of using the window variable, so
        // that the question can be asked while the window is still under construction.
        const auto trayItemMade = []() {
            const auto windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [](QWidget *widget) {
                return qobject_cast<MainWindow *>(widget) && widget->findChild<KStatusNotifierItem *>();
            });
        };
        struct FirstPaint : QObject
        {
            std::function<bool()> trayItemMade;
            // Three outcomes are kept apart: empty means no paint was seen, false that the paint
            // came before the tray item, true that it came after. The later comparison with an
            // optional holding false therefore also fails when nothing was painted at all.
            std::optional<bool> trayItemThen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *widget = qobject_cast<QWidget *>(watched);
                // A paint event may go to a child widget, so the widget's window is what gets
                // tested. The last condition asks whether the optional is empty, not whether it
                // holds false; once the first paint has recorded false, later paints do not
                // overwrite it.
                if (event->type() == QEvent::Paint && widget && qobject_cast<MainWindow *>(widget->window()) && !trayItemThen) {
                    trayItemThen = trayItemMade();
                }
                return false;
            }
        } firstPaint;
        firstPaint.trayItemMade = trayItemMade;
        std::optional<bool> trayItemAtQuestion;
        // Replaces the environment's own recorder, so it has to append the requests itself for the
        // text check below. It notes the state of the tray item at the first question and answers
        // with a default MessageAnswer.
        MessageBox::setAnswerer([&](const MessageRequest &request) {
            environment->messages.append(request);
            if (!trayItemAtQuestion) {
                trayItemAtQuestion = trayItemMade();
            }
            return MessageAnswer{};
        });
        // The answerer refers to local variables and must be gone before they are. The guard is
        // declared after them and before the window, so on return the window is destroyed first,
        // then the recorder is put back, and last the variables go.
        const auto restoreAnswerer = qScopeGuard([this] {
            environment->recordMessages();
        });
        environment->messages.clear();

        qApp->installEventFilter(&firstPaint);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        qApp->removeEventFilter(&firstPaint);

        QCOMPARE(firstPaint.trayItemThen, std::optional<bool>(false));
        QVERIFY(TestHelpers::messageTexts(environment->messages)
                    .contains(QStringLiteral("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?")));
        QCOMPARE(trayItemAtQuestion, std::optional<bool>(true));
    }

    void trayClickShowsWindow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << "hidden" << true;
        QTest::newRow("minimised") << "minimised" << true;
        QTest::newRow("in front") << "in front" << false;
    }

    // A click on the tray item brings the window to the front, or hides it when it is there.
    void trayClickShowsWindow()
    {
        QFETCH(QString, before);
        QFETCH(bool, shown);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *tray = window.findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        if (before == QLatin1String("hidden")) {
            window.hide();
        } else if (before == QLatin1String("minimised")) {
            window.showMinimized();
            // The window system changes the state in its own time. Without the wait the click
            // could meet a window that is not minimised yet; the branch below waits for activation
            // for the same reason.
            QTRY_VERIFY(window.isMinimized());
        } else {
            window.activateWindow();
            QTRY_VERIFY(window.isActiveWindow());
        }

        tray->activate();

        // The third row expects false: the window was visible and active, so the same click has to
        // hide it. The minimised state is checked just for the rows that end up shown, as a
        // minimised window also counts as visible.
        QTRY_COMPARE(window.isVisible(), shown);
        if (shown) {
            QTRY_VERIFY(!window.isMinimized());
        }
    }

    void trayMenuHasPlainEntries()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *tray = window.findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        // With its standard actions on, KStatusNotifierItem adds entries of its own to the menu,
        // next to the ones the program puts there.
        QVERIFY(!tray->standardActionsEnabled());
        QStringList texts;
        const auto actions = tray->contextMenu()->actions();
        for (const QAction *action : actions) {
            // Separators become a dash so that the grouping is compared along with the order. The
            // texts are taken raw, so an accelerator marker in an entry would make the comparison
            // fail.
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // The start-up decisions have already set the web manager's entry offline.
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Manager: Offline"),
                              QStringLiteral("INDI Server: Offline"),
                              QStringLiteral("-"),
                              QStringLiteral("Hide App Window"),
                              QStringLiteral("Show App Window"),
                              QStringLiteral("-"),
                              QStringLiteral("Open Web Manager"),
                              QStringLiteral("Quit")}));
    }

    // The light follows the two indicators: both online gives green, the manager alone amber,
    // neither red. Attention changes the status but not the light, as the rows with equal
    // indicators show: "all offline" and "stopped on its own" are both red.
    void trayFollowsIndicators_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<TrayLight>("light");
        QTest::addColumn<KStatusNotifierItem::ItemStatus>("status");
        QTest::addColumn<QString>("subTitle");
        QTest::newRow("both online") << true << true << false << TrayLight::Green << KStatusNotifierItem::Active
                                     << "INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624";
        QTest::newRow("manager only") << true << false << false << TrayLight::Amber << KStatusNotifierItem::Active
                                      << "INDI Web Manager: Online\nINDI Server: Offline";
        QTest::newRow("all offline") << false << false << false << TrayLight::Red << KStatusNotifierItem::Active
                                     << "INDI Web Manager: Offline\nINDI Server: Offline";
        QTest::newRow("stopped on its own") << false << false << true << TrayLight::Red << KStatusNotifierItem::NeedsAttention
                                            << "INDI Web Manager: Offline\nINDI Server: Offline";
        QTest::newRow("server stopped on its own") << true << false << true << TrayLight::Amber << KStatusNotifierItem::NeedsAttention
                                                   << "INDI Web Manager: Online\nINDI Server: Offline";
    }

    void trayFollowsIndicators()
    {
        QFETCH(bool, manager);
        QFETCH(bool, server);
        QFETCH(bool, attention);
        QFETCH(TrayLight, light);
        QFETCH(KStatusNotifierItem::ItemStatus, status);
        QFETCH(QString, subTitle);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *tray = window.findChild<KStatusNotifierItem *>();
        MainWindowTestAccess::setWebManagerIndicator(window, manager);
        MainWindowTestAccess::setINDIServerIndicator(window, server);
        // The address is filled in for every row, including those where the server is offline.
        // Their expected sub title ends in "INDI Server: Offline" with no address, so a tool tip
        // that copied the field regardless would fail.
        MainWindowTestAccess::ui(window)->displayINDIServerPath->setText(QStringLiteral("127.0.0.1:7624"));
        environment->notifications.clear();
        if (attention) {
            server ? MainWindowTestAccess::reportServerStopped(window, QStringLiteral("Simulators")) : MainWindowTestAccess::reportManagerNotAnswering(window);
        }

        QCOMPARE(tray->status(), status);
        QCOMPARE(tray->toolTipTitle(), QStringLiteral("Telvane"));
        QCOMPARE(tray->toolTipSubTitle(), subTitle);
        const QPixmap logo(QStringLiteral(":/media/images/indi_logo.png"));
        QCOMPARE(tray->iconPixmap().pixmap(22).toImage(), trayIcon(logo, light).pixmap(22).toImage());
        // The attention icon must carry the same light as the normal one, since a tray host may
        // show it instead while the item needs attention. Both are compared as 22 pixel images.
        QCOMPARE(tray->attentionIconPixmap().pixmap(22).toImage(), trayIcon(logo, light).pixmap(22).toImage());
        QCOMPARE(environment->notifications.size(), attention ? 1 : 0);

        // Attention lasts until the window is shown.
        window.hide();
        // The window is hidden first because calling show() on a visible window does nothing, and
        // so would not clear the attention.
        window.show();
        QCOMPARE(tray->status(), KStatusNotifierItem::Active);
    }

    // Nothing is written again that shows already: no repaint, no tray menu sent anew.
    void unchangedIndicatorsWriteNothing()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        // The online state is written once before the spies and the counter are attached, so the
        // first, real change is not counted. What they see afterwards comes from the repeats
        // alone.
        MainWindowTestAccess::setWebManagerIndicator(window, true);
        MainWindowTestAccess::setINDIServerIndicator(window, true);
        ui->displayINDIServerPath->setText(QStringLiteral("127.0.0.1:7624"));
        QSignalSpy managerEntry(MainWindowTestAccess::managerStatusAction(window), &QAction::changed);
        QSignalSpy serverEntry(MainWindowTestAccess::serverStatusAction(window), &QAction::changed);
        int styleChanges = 0;
        // Declared after the window and after styleChanges, so it is destroyed before both: its
        // pointer stays valid, and Qt drops a destroyed filter from the fields it was watching.
        EventCounter counter(QEvent::StyleChange, &styleChanges);
        ui->statusDisplay->installEventFilter(&counter);
        ui->serverStatusDisplay->installEventFilter(&counter);

        // Writes the same three values three times over, the way repeated polls with an unchanged
        // answer would.
        for (int tick = 0; tick < 3; ++tick) {
            MainWindowTestAccess::setWebManagerIndicator(window, true);
            MainWindowTestAccess::setINDIServerIndicator(window, true);
            ui->displayINDIServerPath->setText(QStringLiteral("127.0.0.1:7624"));
        }

        QCOMPARE(managerEntry.size(), 0);
        QCOMPARE(serverEntry.size(), 0);
        QCOMPARE(styleChanges, 0);
        // The cross-check for the zeros above: a real change must reach the spy and the counter.
        // Without it, the test would also pass if they were attached to the wrong objects.
        MainWindowTestAccess::setINDIServerIndicator(window, false);
        QVERIFY(serverEntry.size() > 0);
        QVERIFY(styleChanges > 0);
    }

    // The value of "how" selects the way to hide. For the first two rows it is compared with both
    // the text and the object name of the actions, so it must match one of them exactly.
    void withoutTrayHideMinimises_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tray entry") << "Hide App Window";
        QTest::newRow("menu action") << "actionHIde_Window";
        QTest::newRow("close question's Escape") << "close";
        QTest::newRow("tray lost while hidden") << "";
    }

    void withoutTrayHideMinimises()
    {
        QFETCH(QString, how);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        const auto restoreTray = qScopeGuard([] {
            TrayPresence::setOverride(true);
        });
        if (how.isEmpty()) {
            // The window is hidden while a tray is still reported, and the tray goes away
            // afterwards. The override is changed before the signal is emitted, so a receiver that
            // asks for the tray's presence again gets the same answer as the signal carries.
            window.hide();
            TrayPresence::setOverride(false);
            Q_EMIT window.findChild<TrayPresence *>()->availabilityChanged(false);
        } else if (how == QLatin1String("close")) {
            TrayPresence::setOverride(false);
            // close() returns false when the window refuses the close event. The question is
            // answered by the environment's recorder, and the window must then stay open and end
            // up minimised.
            QVERIFY(!window.close());
        } else {
            TrayPresence::setOverride(false);
            const auto actions = window.findChild<KStatusNotifierItem *>()->contextMenu()->actions();
            // Joins the tray menu's entries with the window's own menu action so that one loop
            // serves both rows. If a rename left no match, nothing would be triggered and the
            // check for a minimised window would fail.
            for (QAction *action : actions + QList<QAction *>{MainWindowTestAccess::ui(window)->actionHIde_Window}) {
                if (action->text() == how || action->objectName() == how) {
                    action->trigger();
                }
            }
        }

        // Qt counts a minimised window as visible, so the two checks together tell minimising from
        // hiding. Without a tray item, a hidden window would leave the user nothing to click to
        // get it back.
        QVERIFY(window.isVisible());
        QTRY_VERIFY(window.isMinimized());

        // The tray's "Show App Window" brings it back.
        TrayPresence::setOverride(true);
        MainWindowTestAccess::bringToFront(window);
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    // --hidden hides the window as AutoHideTelvane does, whatever the setting says.
    void startHidden_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }

    void startHidden()
    {
        QFETCH(bool, tray);
        // The setting is switched off on purpose, so that the hiding can come from nothing but the
        // constructor's second argument.
        Options::setAutoHideTelvane(false);
        TrayPresence::setOverride(tray);
        const auto restoreTray = qScopeGuard([] {
            TrayPresence::setOverride(true);
        });
        MainWindow window(nullptr, true);
        // Shown first. The hide follows the start-up check's answer by 10 ms, which a
        // settle on a busy machine may already have run past.
        QVERIFY(window.isVisible());
        MainWindowTestAccess::settle(window);
        if (tray) {
            QTRY_VERIFY(!window.isVisible());
        } else {
            QTRY_VERIFY(window.isMinimized());
            QVERIFY(window.isVisible());
        }
    }

    // The event number selects the report in the switch of notifications(): 0 is a stopped server,
    // 1 a manager that exited with code 1, 2 a manager ended by signal 9, and any other number a
    // manager that does not answer. The rows for an ended manager are the ones that replace a
    // previous notification.
    void notifications_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("replacesPrevious");
        QTest::newRow("server") << 0 << QStringList() << "serverStopped"
                                << "INDI server stopped"
                                << "The INDI server of the profile \"Simulators\" stopped although nobody asked it to." << false;
        // A single line of output gives the wording "Its last output line was"; several lines give
        // "Its last output was". The line end that came with the output is not part of the
        // expected text.
        QTest::newRow("manager exit") << 1 << QStringList{QStringLiteral("OSError: [Errno 98] Address already in use\n")} << "managerEnded"
                                      << "INDI Web Manager ended unexpectedly"
                                      << "It ended with exit code 1. Its last output line was:\nOSError: [Errno 98] Address already in use" << true;
        QTest::newRow("manager signal") << 2 << QStringList() << "managerEnded"
                                        << "INDI Web Manager ended unexpectedly"
                                        << "It ended with signal 9." << true;
        // Five lines go in and three come out. The blank one is skipped, which leaves four, and of
        // these the last three are kept, so "Traceback:" is dropped. The indentation before "File"
        // goes as well, and the quotation marks are escaped.
        QTest::newRow("manager early end") << 1
                                           << QStringList{QStringLiteral("Traceback:"),
                                                          QStringLiteral("  File \"indiweb/main.py\""),
                                                          QStringLiteral("FileNotFoundError: /usr/local/share/indi"),
                                                          QStringLiteral(" "),
                                                          QStringLiteral("exit")}
                                           << "managerEnded"
                                           << "INDI Web Manager ended unexpectedly"
                                           << "It ended with exit code 1. Its last output was:\nFile &quot;indiweb/main.py&quot;\nFileNotFoundError: "
                                              "/usr/local/share/indi\nexit"
                                           << true;
        // The body is markup: the line's own brackets and ampersands are shown as they are.
        QTest::newRow("manager markup") << 1
                                        << QStringList{QStringLiteral("  File \"indiweb/main.py\", line 3, in <module>"), QStringLiteral("KeyError: 'A & B'")}
                                        << "managerEnded"
                                        << "INDI Web Manager ended unexpectedly"
                                        << "It ended with exit code 1. Its last output was:\nFile &quot;indiweb/main.py&quot;, line 3, in &lt;module&gt;\n"
                                           "KeyError: 'A &amp; B'"
                                        << true;
        QTest::newRow("not answering") << 3 << QStringList() << "managerNotAnswering"
                                       << "INDI Web Manager not answering"
                                       << "The INDI Web Manager is running but has not answered the status requests for a while." << false;
    }

    void notifications()
    {
        QFETCH(int, event);
        QFETCH(QStringList, lines);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, replacesPrevious);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // Cleared after the window has settled, so the count of exactly one covers the report
        // below and nothing from the start-up.
        environment->notifications.clear();
        switch (event) {
        case 0:
            MainWindowTestAccess::reportServerStopped(window, QStringLiteral("Simulators"));
            break;
        case 1:
            MainWindowTestAccess::reportManagerEnded(window, QProcess::NormalExit, 1, lines);
            break;
        case 2:
            // With CrashExit the number is taken as a signal, so 9 gives "signal 9" and not "exit
            // code 9". With no output lines, the text ends after that sentence.
            MainWindowTestAccess::reportManagerEnded(window, QProcess::CrashExit, 9, {});
            break;
        default:
            MainWindowTestAccess::reportManagerNotAnswering(window);
        }
        QCOMPARE(environment->notifications.size(), 1);
        QCOMPARE(environment->notifications.first().id, id);
        QCOMPARE(environment->notifications.first().title, title);
        QCOMPARE(environment->notifications.first().text, text);
        QCOMPARE(environment->notifications.first().replacesPrevious, replacesPrevious);
    }

    // The notification of an end nobody asked for leads to the log.
    void managerEndNotificationShowsLog()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // Hidden first, so that the notification's action has to bring the window back as well as
        // open the log.
        window.hide();
        environment->notifications.clear();
        MainWindowTestAccess::reportManagerEnded(window, QProcess::CrashExit, 9, {QStringLiteral("last words")});
        QCOMPARE(environment->notifications.size(), 1);
        const Notifications::Event event = environment->notifications.first();
        QCOMPARE(event.actionLabel, QStringLiteral("Show Log"));
        // A failing check returns here, so the action is not called when the event carries none.
        QVERIFY(event.action);
        event.action();
        QVERIFY(window.isVisible());
        QVERIFY(MainWindowTestAccess::ui(window)->showLog->isChecked());
    }

    // The user's own stop of a running INDI server and of the program's own web
    // manager notifies nothing, not even in the polls after them.
    void userStopsNotifyNothing()
    {
        const QString indiWeb = ExternalPrograms::systemIndiWeb;
        const bool defaultPort = Options::managerPortNumberDefault();
        const QString port = Options::managerPortNumber();
        // The guard refers to the saved values above it. It is declared before the window, so the
        // window is destroyed while the fake program and port are still set, and the real values
        // come back after that.
        const auto restore = qScopeGuard([&]() {
            ExternalPrograms::systemIndiWeb = indiWeb;
            Options::setManagerPortNumberDefault(defaultPort);
            Options::setManagerPortNumber(port);
        });
        ExternalPrograms::systemIndiWeb = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.py");
        // With the default port switched off, the number set next is the one used. Nothing may
        // answer there before the start, or the window would find a web manager that is not its
        // own.
        Options::setManagerPortNumberDefault(false);
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        MainWindowTestAccess::startWebManager(window);
        QTRY_COMPARE_WITH_TIMEOUT(ui->statusDisplay->text(), QStringLiteral("Online"), 15000);
        // The box is filled once the manager has answered, so the name must be waited for. On a
        // box that is not editable, setCurrentText does nothing when the text is missing, and the
        // server would then be started with another profile or none.
        QTRY_VERIFY_WITH_TIMEOUT(ui->profileBox->findText(QStringLiteral("Simulators")) >= 0, 15000);
        ui->profileBox->setCurrentText(QStringLiteral("Simulators"));
        MainWindowTestAccess::startINDIServer(window);
        QTRY_COMPARE_WITH_TIMEOUT(ui->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
        environment->notifications.clear();

        MainWindowTestAccess::stopINDIServer(window);
        QTRY_COMPARE_WITH_TIMEOUT(ui->serverStatusDisplay->text(), QStringLiteral("Offline"), 15000);
        // Gives the polls that follow the stop time to run. A notification raised by mistake would
        // come from one of them, not from the stop itself; the longer wait after the manager's
        // stop serves the same end.
        QTest::qWait(1500);
        MainWindowTestAccess::stopWebManager(window);
        // Checked without waiting: the flag has to be down as soon as stopWebManager returns, so
        // that what happens to the process afterwards is not taken for an unexpected end.
        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
        QTest::qWait(2500);
        QVERIFY(environment->notifications.isEmpty());
        QCOMPARE(window.findChild<KStatusNotifierItem *>()->status(), KStatusNotifierItem::Active);
    }

    void acceleratorsAndShortcuts()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        // Collects the accelerator letters in lower case. Three menus must give three different
        // letters, since two menus sharing one would compete for the same Alt key.
        QSet<QChar> letters;
        for (const QMenu *menu : {ui->menuTelvane, ui->menuView, ui->menuHelp}) {
            const QString title = menu->title();
            const int marker = title.indexOf(QLatin1Char('&'));
            // Also makes sure that a character follows the marker, because the next line reads at
            // marker + 1 and that index must lie inside the title.
            QVERIFY2(marker >= 0 && marker + 1 < title.size(), qPrintable(title));
            letters.insert(title.at(marker + 1).toLower());
            QCOMPARE(KLocalizedString::removeAcceleratorMarker(title), KLocalizedString::removeAcceleratorMarker(menu->menuAction()->text()));
        }
        QCOMPARE(letters.size(), 3);
        QCOMPARE(KLocalizedString::removeAcceleratorMarker(ui->menuHelp->title()), QStringLiteral("Help"));
        // Compared with the platform's standard shortcut instead of a fixed key, so the test holds
        // on a desktop where the user has changed it.
        QCOMPARE(ui->actionPreferences->shortcuts(), KStandardShortcut::shortcut(KStandardShortcut::Preferences));
        bool quitFound = false;
        const auto actions = window.actions();
        // Looks among the actions added to the window itself, not in a menu, because Qt fires a
        // shortcut just for an action that some widget of the active window holds. The shortcuts
        // are compared as a whole list.
        for (const QAction *action : actions) {
            if (action->text() == QLatin1String("Quit")) {
                quitFound = action->shortcuts() == KStandardShortcut::shortcut(KStandardShortcut::Quit);
            }
        }
        QVERIFY(quitFound);
        QVERIFY(KStandardShortcut::shortcut(KStandardShortcut::Quit).contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    }

    void keysOpenMenus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "menuTelvane";
        QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << "menuView";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << "menuHelp";
        // F10 opens the first menu of the bar, so it expects the same menu as Alt+T.
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "menuTelvane";
    }

    void keysOpenMenus()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // Menu keys are matched in the active window, so the key press has to wait until the
        // window is active.
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        auto *menuBar = MainWindowTestAccess::ui(window)->menuBar;
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The menu may open a moment after the key press. Waiting for an active action also keeps
        // the next line from following a null pointer.
        QTRY_VERIFY(menuBar->activeAction());
        QCOMPARE(menuBar->activeAction()->menu()->objectName(), menu);
    }

    void indicators_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<QString>("trayText");
        QTest::addColumn<QString>("trayIcon");
        const QString green = QStringLiteral("QLineEdit {background-color: green;}");
        const QString red = QStringLiteral("QLineEdit {background-color: red;}");
        QTest::newRow("server online") << true << true << "Online" << green << "INDI Server: Online"
                                       << ":/media/icons/green.png";
        QTest::newRow("server offline") << true << false << "Offline" << red << "INDI Server: Offline"
                                        << ":/media/icons/red.png";
        QTest::newRow("manager online") << false << true << "Online" << green << "Manager: Online"
                                        << ":/media/icons/green.png";
        QTest::newRow("manager offline") << false << false << "Offline" << red << "Manager: Offline"
                                         << ":/media/icons/red.png";
    }

    void indicators()
    {
        QFETCH(bool, server);
        QFETCH(bool, online);
        QFETCH(QString, fieldText);
        QFETCH(QString, styleSheet);
        QFETCH(QString, trayText);
        QFETCH(QString, trayIcon);

        MainWindow window;

        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        // Start from the opposite state so that every part visibly changes.
        server ? MainWindowTestAccess::setINDIServerIndicator(window, !online) : MainWindowTestAccess::setWebManagerIndicator(window, !online);
        server ? MainWindowTestAccess::setINDIServerIndicator(window, online) : MainWindowTestAccess::setWebManagerIndicator(window, online);

        QLineEdit *field = server ? ui->serverStatusDisplay : ui->statusDisplay;
        QAction *action = server ? MainWindowTestAccess::serverStatusAction(window) : MainWindowTestAccess::managerStatusAction(window);
        // One call of the setter has to update four things together: the field's text and colour,
        // and the tray entry's text and icon. The server and the manager have separate pairs,
        // chosen above by the "server" column.
        QCOMPARE(field->text(), fieldText);
        QCOMPARE(field->styleSheet(), styleSheet);
        QCOMPARE(action->text(), trayText);
        QCOMPARE(action->icon().pixmap(16).toImage(), QIcon(trayIcon).pixmap(16).toImage());
    }

    void showWindowActionShows()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        window.hide();
        MainWindowTestAccess::ui(window)->actionMain_Window->trigger();
        QVERIFY(!window.isHidden());
    }

    void clearLogEmptiesOnlyTheLog()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        MainWindowTestAccess::createManagerLogEntry(window, QStringLiteral("started"));
        // The text and the checked button are set before the click, so a clear that resets more
        // than the log would show.
        ui->ipInformation->setText(QStringLiteral("eth0"));
        ui->showLog->setChecked(true);
        ui->clearLog->click();
        QVERIFY(ui->webManagerLog->toPlainText().isEmpty());
        QCOMPARE(ui->ipInformation->text(), QStringLiteral("eth0"));
        QVERIFY(ui->showLog->isChecked());
        // Nothing of the backlog comes back.
        QVERIFY(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().isEmpty());
    }

    void managerOfflineResetsEverything()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        MainWindowTestAccess::showRunning(window, {QStringLiteral("Simulators"), QStringLiteral("Observatory")});
        // Proves that there is something to reset. If the fields were empty from the start, the
        // checks after going offline would pass without any work done.
        QCOMPARE(ui->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
        // Started by hand so that its being inactive at the end can be put down to
        // setManagerOffline.
        MainWindowTestAccess::statusTimer(window).start();

        MainWindowTestAccess::setManagerOffline(window);

        const QImage red = QIcon(QStringLiteral(":/media/icons/red.png")).pixmap(16).toImage();
        QCOMPARE(MainWindowTestAccess::managerStatusAction(window)->text(), QStringLiteral("Manager: Offline"));
        QCOMPARE(MainWindowTestAccess::managerStatusAction(window)->icon().pixmap(16).toImage(), red);
        QCOMPARE(MainWindowTestAccess::serverStatusAction(window)->text(), QStringLiteral("INDI Server: Offline"));
        QCOMPARE(MainWindowTestAccess::serverStatusAction(window)->icon().pixmap(16).toImage(), red);
        for (const QLineEdit *field : {ui->statusDisplay, ui->serverStatusDisplay}) {
            QCOMPARE(field->text(), QStringLiteral("Offline"));
            QCOMPARE(field->styleSheet(), QStringLiteral("QLineEdit {background-color: red;}"));
        }
        QCOMPARE(ui->profileBox->count(), 0);
        QCOMPARE(ui->driversDisplay->count(), 0);
        QVERIFY(ui->displayINDIServerPath->text().isEmpty());
        QVERIFY(!MainWindowTestAccess::statusTimer(window).isActive());
    }

    void indiWebInstalledFollowsExecutableRule_data()
    {
        QTest::addColumn<bool>("systemFile");
        QTest::addColumn<bool>("environmentFile");
        QTest::addColumn<bool>("installed");
        QTest::newRow("system web manager") << true << false << true;
        QTest::newRow("only the environment's") << false << true << true;
        QTest::newRow("neither") << false << false << false;
    }

    void indiWebInstalledFollowsExecutableRule()
    {
        QFETCH(bool, systemFile);
        QFETCH(bool, environmentFile);
        QFETCH(bool, installed);

        QTemporaryDir folder;
        const QString system = folder.filePath(QStringLiteral("indi-web"));
        const QString venv = folder.filePath(QStringLiteral("venv"));
        // The folder is made for every row, so the rows differ just in which file exists.
        QDir().mkpath(venv + QStringLiteral("/bin"));
        if (systemFile) {
            // Opening for writing creates an empty file, which the temporary QFile closes again at
            // once. It gets no execute permission, yet the rows expect it to count as installed:
            // that the file exists is enough.
            QFile(system).open(QIODevice::WriteOnly);
        }
        if (environmentFile) {
            QFile(venv + QStringLiteral("/bin/indi-web")).open(QIODevice::WriteOnly);
        }
        const QString savedSystem = ExternalPrograms::systemIndiWeb;
        const QString savedVenv = Options::iNDIWebVENVPath();
        ExternalPrograms::systemIndiWeb = system;
        Options::setINDIWebVENVPath(venv);

        MainWindow window;

        MainWindowTestAccess::settle(window);
        QCOMPARE(MainWindowTestAccess::indiWebInstalled(window), installed);
        // The system's program wins when it is there. Otherwise the environment's path is returned
        // even if nothing exists at it, as the "neither" row shows, so a returned path does not
        // prove an installation.
        QCOMPARE(indiWebExecutable(venv), systemFile ? system : venv + QStringLiteral("/bin/indi-web"));

        ExternalPrograms::systemIndiWeb = savedSystem;
        Options::setINDIWebVENVPath(savedVenv);
    }

    void hidingTheLogReturnsToCompactSize()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        const QSize compact = MainWindowTestAccess::compactSize(window);
        QVERIFY(compact.isValid());
        auto *ui = MainWindowTestAccess::ui(window);

        ui->showLog->setChecked(true);
        QVERIFY(ui->logViewer->isVisibleTo(&window));
        QVERIFY(window.height() > compact.height());
        // Makes the window larger than the log alone needs, as a user might. Hiding the log has to
        // drop these extra 200 by 300 pixels too and return to exactly the compact size.
        window.resize(compact.width() + 200, compact.height() + 300);

        ui->showLog->setChecked(false);
        QVERIFY(!ui->logViewer->isVisibleTo(&window));
        QCOMPARE(window.size(), compact);
        // The window may be enlarged again.
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // The compact size stays as the lower limit, so the window can grow but not shrink below
        // its contents.
        QCOMPARE(window.minimumSize(), compact);
    }

    // The official 7" screen, 800 x 480, less a panel and a title bar.
    void logShownFitsSmallScreen()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        ui->showLog->setChecked(true);
        // A window is held open both by what its layout needs and by a minimum set on it.
        // expandedTo takes the larger of the two in each direction, which is the smallest size the
        // user can really reach. The limit of 444 leaves 36 of the 480 pixels for the panel and
        // the title bar.
        const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(minimum.width() <= 800 && minimum.height() <= 444, qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));

        // At that size the log and its button are still there, inside the window.
        window.resize(minimum);
        QTRY_COMPARE(window.size(), minimum);
        QVERIFY(ui->webManagerLog->height() > 0);
        // The button's position is relative to its parent, so it is mapped to the window's
        // coordinates before it is compared with the window's own rectangle.
        const QRect clearLog(ui->clearLog->mapTo(&window, QPoint(0, 0)), ui->clearLog->size());
        QVERIFY(window.rect().contains(clearLog));
    }

    void profileBoxShowsWholeName()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        QComboBox *box = MainWindowTestAccess::ui(window)->profileBox;
        // Read while the box is still empty, when the tool tip holds the description alone. It is
        // needed later to build the expected text and to check that clearing the box restores it.
        const QString description = box->toolTip();
        const QString shown = QStringLiteral("Observatory & Simulators 12345");
        QCOMPARE(shown.size(), 30);
        box->addItem(shown);
        QCOMPARE(box->currentText(), shown);

        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        // Reads the box's rectangle anew at each call, because the layout widens the box some time
        // after the item is added and the check below retries until then. The edit field is the
        // part left for the text without frame and arrow, so the box's full width would promise
        // too much.
        const auto editField = [&]() {
            option.rect = box->rect();
            return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        };
        QTRY_VERIFY2(editField() >= box->fontMetrics().horizontalAdvance(shown), qPrintable(QString::number(editField())));
        QCOMPARE(box->toolTip(), profileBoxToolTip(shown, description));
        // The tool tip is markup, so the ampersand in the name must be escaped there, while the
        // box itself shows it as it is.
        QVERIFY(box->toolTip().contains(QStringLiteral("Observatory &amp; Simulators 12345")));
        QVERIFY(box->toolTip().endsWith(description));

        // An empty box is not too narrow to take a short name, and says just what it is for.
        box->clear();
        QCOMPARE(box->toolTip(), description);
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(QStringLiteral("Simulators")));
    }

    // Without the SVG image plugin the buttons take the desktop theme's icons of the
    // same names, or the style's.
    void glyphsFallBackToThemeIcons()
    {
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QString folder = themes.filePath(QStringLiteral("fake/32x32/actions"));
        QVERIFY(QDir().mkpath(folder));
        QFile index(themes.filePath(QStringLiteral("fake/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The smallest theme that can be looked up: one folder with icons of 32 pixels. It holds a
        // single icon, configure, so the other glyphs are certain to be missing from it.
        index.write("[Icon Theme]\nName=Fake\nDirectories=32x32/actions\n\n[32x32/actions]\nSize=32\nType=Fixed\n");
        index.close();
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + QStringLiteral("/configure.png")));
        const QStringList savedPaths = QIcon::themeSearchPaths();
        const QString savedTheme = QIcon::themeName();
        const auto restore = qScopeGuard([&]() {
            QIcon::setThemeSearchPaths(savedPaths);
            QIcon::setThemeName(savedTheme);
        });
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("fake"));

        // The last argument, false, takes the path for a missing SVG plugin even though the plugin
        // is installed here. Further down the argument is left out.
        const QIcon fallback = glyphIcon(QStringLiteral("configure"), true, false);
        QCOMPARE(fallback.name(), QStringLiteral("configure"));
        // The fake theme's icon is plain red, so one red pixel in the middle proves that the icon
        // came from that theme.
        QCOMPARE(fallback.pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::red));
        // Glyphs the theme lacks take the style's icons: no blank button.
        for (const char *name : {"media-playback-start", "media-playback-stop", "edit-copy"}) {
            QVERIFY2(!glyphIcon(QLatin1String(name), true, false).pixmap(32).isNull(), name);
        }

        // Here the plugin is there, and the glyphs are the embedded ones.
        QVERIFY(svgImagesReadable());
        const QImage glyph = glyphIcon(QStringLiteral("configure"), true).pixmap(32).toImage();
        QVERIFY(!glyph.isNull());
        // The fake theme is still set at this point, and its icon is opaque up to the corners. A
        // transparent corner therefore shows that the embedded glyph was taken and not the
        // theme's.
        QCOMPARE(glyph.pixelColor(0, 0).alpha(), 0);
    }

    // An entry is the time stamp, a colon, two spaces and the text, with white space cut from the
    // end of the whole. That is why an empty text also loses the two spaces and leaves just
    // "2026-01-05T14:03:09:".
    void stampedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        QTest::newRow("message") << "INDI Web Manager Started."
                                 << "2026-01-05T14:03:09:  INDI Web Manager Started.";
        QTest::newRow("empty text") << ""
                                    << "2026-01-05T14:03:09:";
        QTest::newRow("trailing line end") << "done\n"
                                           << "2026-01-05T14:03:09:  done";
        QTest::newRow("trailing blanks") << "done  "
                                         << "2026-01-05T14:03:09:  done";
    }

    void stampedEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QCOMPARE(stampedLogEntry(QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9)), text), entry);
    }

    void processOutputKeepsInnerWhiteSpace()
    {
        // White space is cut at the two ends of the whole chunk, not line by line: the two blanks
        // after "first line" and the two before "second line" stay. Output of nothing but white
        // space becomes an empty entry.
        QCOMPARE(processOutputLogEntry("  first line  \n  second line  \n"), QStringLiteral("first line  \n  second line"));
        QCOMPARE(processOutputLogEntry(" \n\t "), QString());
        // The bytes are decoded as UTF-8. The literal is split before the last "e" because that
        // letter is also a hexadecimal digit, and the escape would otherwise run on and take it
        // in.
        QCOMPARE(processOutputLogEntry("Gr\xc3\xbc\xc3\x9f"
                                       "e"),
                 QStringLiteral("Grüße"));
    }

    void processOutputReachesViewAndFile_data()
    {
        // Formats for the printf of the script, which turns the escapes into line ends and tabs.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("entry");
        QTest::newRow("two lines") << "  first line  \\n  second line  \\n"
                                   << "first line  \n  second line";
        // Even an empty entry is expected to be logged: the view gains an empty paragraph and the
        // file an empty line.
        QTest::newRow("only white space") << " \\n\\t \\n"
                                          << "";
    }

    // A stand-in web manager prints once (a single printf, so a single chunk) and waits.
    void processOutputReachesViewAndFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, entry);
        QTemporaryDir folder;
        const QString venv = folder.filePath(QStringLiteral("venv"));
        QVERIFY(QDir().mkpath(venv + QStringLiteral("/bin")));
        QFile script(venv + QStringLiteral("/bin/indi-web"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // exec replaces the shell with sleep, so killing the process leaves no child behind. The
        // sleep keeps the program alive during the checks, as its end would add a log entry of its
        // own.
        script.write("#!/bin/sh\nprintf '" + format.toUtf8() + "'\nexec sleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString logFile = folder.filePath(QStringLiteral("log.txt"));

        MainWindow window;

        MainWindowTestAccess::settle(window);
        const QString savedVenv = Options::iNDIWebVENVPath();
        Options::setINDIWebVENVPath(venv);
        Options::setEnableWebManagerLogFile(true);
        // Declared after the window it refers to, so it runs while the window still exists. It
        // also stops the sleeping script when a check fails, and copes with a process that was
        // never made.
        const auto restore = qScopeGuard([&window] {
            Options::setEnableWebManagerLogFile(false);
            if (QProcess *process = MainWindowTestAccess::webManagerProcess(window)) {
                process->kill();
                process->waitForFinished();
            }
        });
        MainWindowTestAccess::currentLogFile(window) = logFile;
        MainWindowTestAccess::startWebManager(window);
        // No status refresh may log in between.
        MainWindowTestAccess::statusTimer(window).stop();
        // The path was needed for the start alone, so it is put back at once and no check below
        // can leave it changed.
        Options::setINDIWebVENVPath(savedVenv);
        QVERIFY(MainWindowTestAccess::webManagerProcess(window));

        // The start writes entries of its own, so view and file are recorded here and compared by
        // what is added. No events are processed between the start and these lines, so the
        // script's output cannot have reached the log yet.
        const QString viewBefore = MainWindowTestAccess::ui(window)->webManagerLog->toPlainText();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray fileBefore = file.readAll();
        file.close();

        QTRY_COMPARE(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText(), viewBefore + QLatin1Char('\n') + entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The view puts a line end between entries, the file puts one after each entry, which is
        // why the expected texts differ in where the line end stands.
        QCOMPARE(file.readAll(), fileBefore + entry.toUtf8() + '\n');
    }

    void logEntriesReachViewAndFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.txt"));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // Switched on after the window has settled, so the entries of the start-up do not reach
        // the file and its lines can be counted exactly.
        Options::setEnableWebManagerLogFile(true);
        MainWindowTestAccess::currentLogFile(window) = path;

        MainWindowTestAccess::createManagerLogEntry(window, QStringLiteral("first"));
        // Unlike createManagerLogEntry, this adds the text without a time stamp and keeps its
        // leading blanks.
        MainWindowTestAccess::appendManagerLogEntry(window, QStringLiteral("  second\nthird"));

        QVERIFY(TestHelpers::logLines(window).last().endsWith(QStringLiteral("third")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Three lines of text, and an empty fourth part, because split also returns what follows
        // the last line end.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).endsWith(QStringLiteral(":  first")));
        QCOMPARE(lines.at(1), QStringLiteral("  second"));
        QCOMPARE(lines.at(2), QStringLiteral("third"));
        QCOMPARE(lines.at(3), QString());
        file.close();

        // The file is appended to, never truncated.
        MainWindowTestAccess::appendManagerLogEntry(window, QStringLiteral("fourth"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("third\nfourth\n"));

        // Switched off, nothing more is written.
        Options::setEnableWebManagerLogFile(false);
        MainWindowTestAccess::appendManagerLogEntry(window, QStringLiteral("fifth"));
        // Closed and opened again so that the reading starts at the beginning of the file and not
        // where the previous readAll stopped.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("fourth\n"));
    }

    void logFileInMissingFolderLosesEntriesSilently()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("missing/log.txt"));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        Options::setEnableWebManagerLogFile(true);
        MainWindowTestAccess::currentLogFile(window) = path;

        MainWindowTestAccess::createManagerLogEntry(window, QStringLiteral("kept in the view"));

        // The missing folder is not created for the log, and the failed write does not keep the
        // entry out of the view.
        QVERIFY(!QFile::exists(path));
        QVERIFY(TestHelpers::logLines(window).last().endsWith(QStringLiteral("kept in the view")));
        Options::setEnableWebManagerLogFile(false);
    }

    void logViewIsBounded()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // With a maximum block count set, Qt removes the oldest paragraphs as new ones come in, so
        // a long-running manager cannot make the view grow without end.
        QCOMPARE(MainWindowTestAccess::ui(window)->webManagerLog->maximumBlockCount(), maximumLogViewParagraphs);
    }

    void managerClosedReportsExitCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Exit code 0 is reported as unexpected too: what counts is that nobody asked for the end,
        // not whether the program called it a success.
        QTest::newRow("0") << 0 << "INDI Web Manager ended unexpectedly with exit code 0";
        QTest::newRow("1") << 1 << "INDI Web Manager ended unexpectedly with exit code 1";
    }

    void managerClosedReportsExitCode()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        // The accessor returns a reference, so the window can be told that it has started a
        // manager without a real process. The flag has to be up here for the check below to prove
        // that managerClosed takes it down.
        MainWindowTestAccess::webManagerStarted(window) = true;
        MainWindowTestAccess::showRunning(window, {QStringLiteral("Simulators")});
        QCOMPARE(ui->driversDisplay->count(), 1);

        MainWindowTestAccess::managerClosed(window, code);

        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
        QVERIFY(TestHelpers::logLines(window).last().endsWith(QStringLiteral(":  ") + message));
        QCOMPARE(ui->statusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(ui->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(MainWindowTestAccess::serverStatusAction(window)->text(), QStringLiteral("INDI Server: Offline"));
        QCOMPARE(ui->profileBox->count(), 0);
        QCOMPARE(ui->driversDisplay->count(), 0);
        QVERIFY(ui->displayINDIServerPath->text().isEmpty());
        QVERIFY(!MainWindowTestAccess::statusTimer(window).isActive());
    }

    void aboutBox()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        environment->messages.clear();

        MainWindowTestAccess::ui(window)->actionAbout->trigger();

        QCOMPARE(environment->messages.size(), 1);
        const MessageRequest about = environment->messages.constFirst();
        QCOMPARE(about.textFormat, Qt::RichText);
        QVERIFY(about.title.isEmpty());
        QCOMPARE(about.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(about.customButtons.isEmpty());
        QVERIFY(!about.iconPixmap.isNull());
        QCOMPARE(about.iconPixmap.toImage(), QPixmap(QStringLiteral(":/media/images/indi_logo.png")).toImage());

        const QString link = QString(Links::projectPage);
        // The address must appear twice, as the link's target and as its visible text; one arg
        // call fills both places.
        QVERIFY2(about.text.contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(link)), qPrintable(about.text));
        QTextDocument document;
        // Parsing the markup gives the text as the user sees it, so the checks below do not depend
        // on which tags produce the line breaks.
        document.setHtml(about.text);
        // The raw text keeps the non-breaking spaces; line breaks become separators.
        QStringList lines = document.toRawText().split(QRegularExpression(QStringLiteral("[\u2028\u2029]")));
        QCOMPARE(lines.size(), 7);
        // The indentation is made of non-breaking spaces because HTML would drop ordinary blanks
        // at the start of a line.
        const QString nbsp2(2, QChar::Nbsp);
        const QString buildPrefix = nbsp2 + QStringLiteral("Build: ");
        QVERIFY2(lines.at(2).startsWith(buildPrefix), qPrintable(lines.at(2)));
        const QString stamp = lines.at(2).mid(buildPrefix.size());
        // The build time differs from build to build, so just its form is checked: date, the
        // letter T, time to the second, and a closing Z for UTC.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(stamp).hasMatch(), qPrintable(stamp));
        // Cuts the checked time off the line, so that the whole list can be compared at once with
        // fixed texts.
        lines[2] = buildPrefix;
        QCOMPARE(lines,
                 QStringList({QStringLiteral("Telvane"),
                              nbsp2 + QStringLiteral("Version: 1.8"),
                              buildPrefix,
                              QString(),
                              QStringLiteral("Please see the project's web page"),
                              link,
                              QStringLiteral("for details and source code.")}));
    }
};

// Creates the QApplication that the widgets need and runs the test functions in the order of their
// declaration. The moc output is included after it because the class with Q_OBJECT is declared in
// a source file and not in a header.
QTEST_MAIN(MainWindowShellTest)
#include "mainwindowshelltest.moc"
