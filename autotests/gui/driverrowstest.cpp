// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Each driver row tells its driver's health; the selected one can be restarted; a
// stopped driver turns the tray amber and is named there.
#include "fakewebmanager.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"

#include <KStatusNotifierItem>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets the enum be the type of a test data column. The macro has to stand at global scope, outside
// the unnamed namespace, and before its use in rows_data.
Q_DECLARE_METATYPE(DriverHealth::State)

namespace
{
// A polled state with the server running under one profile on port 7624. The names in drivers make
// the rows, while health tells how each driver does and may be empty when that is not known. Tests
// that need another state change the returned copy.
ObservatoryState running(const QList<DriverHealth> &health, const QStringList &drivers)
{
    ObservatoryState state;
    state.managerStarted = true;
    state.polled = true;
    state.serverRunning = true;
    state.activeProfile = u"Simulators"_s;
    state.profiles = {u"Simulators"_s};
    state.profilePorts = {u"7624"_s};
    state.drivers = drivers;
    state.driverHealth = health;
    return state;
}

// Icons cannot be compared with each other, so they are drawn at one size and brought to one pixel
// format; images of different formats would count as unequal even with the same look.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
}
}

// Apart from restartIsPosted, these tests need no web manager: they publish made-up states
// straight into the window's core and look at what the widgets and the tray make of them.
class DriverRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> environment;

private Q_SLOTS:
    void initTestCase()
    {
        environment = std::make_unique<TestEnvironment>();
    }

    // When "known" is false the row is published without any health, and its "state" value is not
    // used. "icon" is the base name of a PNG among the program's icons, and "words" is the exact
    // tooltip.
    void rows_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<DriverHealth::State>("state");
        QTest::addColumn<int>("restarts");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("words");
        const QStringList one{u"CCD Simulator"_s};
        QTest::newRow("connected") << true << DriverHealth::State::RunningConnected << 0 << one << u"green"_s << u"running, connected"_s;
        QTest::newRow("not connected") << true << DriverHealth::State::RunningNotConnected << 0 << one << u"amber"_s << u"running, not connected"_s;
        // Restarts turn a connected driver amber, and their number takes the place of "connected"
        // in the words.
        QTest::newRow("restarted twice") << true << DriverHealth::State::RunningConnected << 2 << one << u"amber"_s << u"running, restarted 2 times"_s;
        // Stopped outweighs the restarts: red, and no word of the 3.
        QTest::newRow("stopped") << true << DriverHealth::State::Stopped << 3 << QStringList{} << u"red"_s << u"stopped"_s;
        // Device names are listed once there is more than one; the rows with a single device show
        // none.
        QTest::newRow("two devices") << true << DriverHealth::State::RunningConnected << 0 << QStringList{u"CCD Simulator"_s, u"Guide Simulator"_s}
                                     << u"green"_s << u"running, connected (2 devices: CCD Simulator, Guide Simulator)"_s;
        // No INDI connection yet: as the web manager's list says.
        QTest::newRow("not known") << false << DriverHealth::State::Stopped << 0 << QStringList{} << u"green"_s << QString();
    }

    void rows()
    {
        QFETCH(bool, known);
        QFETCH(DriverHealth::State, state);
        QFETCH(int, restarts);
        QFETCH(QStringList, devices);
        QFETCH(QString, icon);
        QFETCH(QString, words);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        const DriverHealth health{u"CCD Simulator"_s, state, restarts, devices};
        ObservatoryTestAccess::publish(MainWindowTestAccess::core(window),
                                       running(known ? QList<DriverHealth>{health} : QList<DriverHealth>{}, {u"CCD Simulator"_s}));
        // One driver was published, so its row is the first; item() gives null if the row is
        // missing, which the next check reports.
        QListWidgetItem *row = MainWindowTestAccess::ui(window)->driversDisplay->item(0);
        QVERIFY(row);
        QCOMPARE(row->text(), u"CCD Simulator"_s);
        QCOMPARE(imageOf(row->icon()), imageOf(QIcon(u":/media/icons/%1.png"_s.arg(icon))));
        QCOMPARE(row->toolTip(), words);
        // Screen readers get the same words as the tooltip, since the colour of the icon tells
        // them nothing.
        QCOMPARE(row->data(Qt::AccessibleDescriptionRole).toString(), words);
    }

    // A change of health keeps the rows and their selection; the restart goes while a
    // row is selected and the server runs.
    void restartFollowsSelectionAndServer()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        Observatory &core = MainWindowTestAccess::core(window);
        // The telescope is row 0 and the camera row 1. The second row is the one selected below,
        // so a list that fell back to its first row would be noticed.
        const QStringList drivers{u"Telescope Simulator"_s, u"CCD Simulator"_s};
        DriverHealth telescope{u"Telescope Simulator"_s, DriverHealth::State::RunningConnected, 0, {u"Telescope Simulator"_s}};
        DriverHealth ccd{u"CCD Simulator"_s, DriverHealth::State::RunningConnected, 0, {u"CCD Simulator"_s}};
        ObservatoryTestAccess::publish(core, running({telescope, ccd}, drivers));
        // The context menu policy checked below makes Qt build the menu from the widget's own
        // actions, so the entry is found there. value(0) gives null for an empty list, where
        // first() would not be allowed.
        QAction *menuEntry = ui->driversDisplay->actions().value(0);
        QVERIFY(menuEntry);
        QCOMPARE(menuEntry->text(), u"Restart Driver"_s);
        QCOMPARE(ui->driversDisplay->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Rows alone are not enough: nothing is selected yet, so button and menu entry are both
        // off.
        QVERIFY(!ui->restartDriver->isEnabled());
        QVERIFY(!menuEntry->isEnabled());

        ui->driversDisplay->setCurrentRow(1);
        QVERIFY(ui->restartDriver->isEnabled());
        QVERIFY(menuEntry->isEnabled());
        // Same drivers, other health. Clearing and refilling the list would lose the current row,
        // so this shows that the rows are updated in place. A stopped driver can still be
        // restarted.
        ccd.state = DriverHealth::State::Stopped;
        ObservatoryTestAccess::publish(core, running({telescope, ccd}, drivers));
        QCOMPARE(ui->driversDisplay->currentRow(), 1);
        QVERIFY(ui->driversDisplay->currentItem()->isSelected());
        QCOMPARE(ui->driversDisplay->item(1)->toolTip(), u"stopped"_s);
        QVERIFY(ui->restartDriver->isEnabled());

        // Without a server the list is empty and the selection goes with it, so there is nothing
        // left to restart.
        ObservatoryState stopped = running({}, {});
        stopped.serverRunning = false;
        ObservatoryTestAccess::publish(core, stopped);
        QCOMPARE(ui->driversDisplay->count(), 0);
        QVERIFY(!ui->restartDriver->isEnabled());
        QVERIFY(!menuEntry->isEnabled());
    }

    // The button and the menu entry post the restart of the selected row's driver.
    void restartIsPosted()
    {
        FakeWebManager manager;
        Options::setManagerPortNumber(QString::number(manager.port()));
        manager.setAnswer("POST", "/api/drivers/restart/CCD%20Simulator", 200, R"({"message":"Driver CCD Simulator restarted"})");
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *ui = MainWindowTestAccess::ui(window);
        // No health is given: a selected row and a running server are enough for a restart.
        ObservatoryTestAccess::publish(MainWindowTestAccess::core(window), running({}, {u"CCD Simulator"_s}));
        // Forgets the requests made while the window came up, so the two waits count restarts.
        manager.clearRequests();
        ui->driversDisplay->setCurrentRow(0);
        ui->restartDriver->click();
        QVERIFY(manager.waitForRequests(1));
        ui->driversDisplay->actions().first()->trigger();
        // The count includes the button's request, as nothing was cleared in between: two in all.
        QVERIFY(manager.waitForRequests(2));
        QCOMPARE(manager.paths("POST"), (QList<QByteArray>{"/api/drivers/restart/CCD%20Simulator", "/api/drivers/restart/CCD%20Simulator"}));
        QVERIFY(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().contains(u"INDI: restarting driver CCD Simulator"_s));
    }

    // A stopped driver: the tray light amber and the driver named, a notification.
    void stoppedDriverInTrayAndNotification()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        auto *tray = window.findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        MainWindowTestAccess::ui(window)->displayINDIServerPath->setText(u"127.0.0.1:7624"_s);
        Observatory &core = MainWindowTestAccess::core(window);
        // The stopped driver adds a third line to the tray's text, below those for the manager and
        // the server.
        ObservatoryTestAccess::publish(core, running({{u"CCD Simulator"_s, DriverHealth::State::Stopped, 0, {}}}, {u"CCD Simulator"_s}));
        QCOMPARE(tray->toolTipSubTitle(), u"INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624\nDriver stopped: CCD Simulator"_s);
        const QPixmap logo(u":/media/images/indi_logo.png"_s);
        // The expected icon is made by the program's own trayIcon() from the same logo, so this
        // checks which light was chosen and not how it is drawn.
        QCOMPARE(tray->iconPixmap().pixmap(22).toImage(), trayIcon(logo, TrayLight::Amber).pixmap(22).toImage());

        // Publishing the state may have notified already; from here on only the two signals
        // emitted below count.
        environment->notifications.clear();
        Q_EMIT core.driverStopped(u"CCD Simulator"_s);
        // The 3 is the signal's argument and turns up in the text; the ten minutes are not passed
        // along and belong to the message itself.
        Q_EMIT core.driverRestartingOften(u"Telescope Simulator"_s, 3);
        QCOMPARE(environment->notifications.size(), 2);
        QCOMPARE(environment->notifications.at(0).id, u"driverStopped"_s);
        QVERIFY(environment->notifications.at(0).text.contains(u"CCD Simulator"_s));
        QCOMPARE(environment->notifications.at(1).text, u"The INDI driver \"Telescope Simulator\" stopped and was restarted 3 times within ten minutes."_s);
        QCOMPARE(tray->status(), KStatusNotifierItem::NeedsAttention);

        // Running again after one restart, the driver is no longer named and the text is back to
        // its two lines.
        ObservatoryTestAccess::publish(core,
                                       running({{u"CCD Simulator"_s, DriverHealth::State::RunningConnected, 1, {u"CCD Simulator"_s}}}, {u"CCD Simulator"_s}));
        QCOMPARE(tray->toolTipSubTitle(), u"INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624"_s);
    }
};

QTEST_MAIN(DriverRowsTest)
#include "driverrowstest.moc"
