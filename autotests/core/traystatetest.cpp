// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The tray's light and tooltip lines, from the state of both parts.
#include "traystate.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Fills in a TrayState by hand and compares what trayLight(), trayToolTipSubTitle() and
// trayToolTipTitle() make of it, so no tray is needed. Each test slot runs once per row of the
// _data slot with its name, and each QFETCH must match a column there in name and type.
class TrayStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("address");
        QTest::addColumn<TrayLight>("light");
        QTest::addColumn<QString>("subTitle");
        // The plain literals land in QString columns because QTestData turns a const char * into a
        // QString.
        QTest::newRow("both online") << true << true << true << "127.0.0.1:7624" << TrayLight::Green
                                     << "INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624";
        // An online server with no known address drops the " at " part as well, not just the
        // address.
        QTest::newRow("server without address") << true << true << true << "" << TrayLight::Green << "INDI Web Manager: Online\nINDI Server: Online";
        QTest::newRow("manager only") << true << true << false << "" << TrayLight::Amber << "INDI Web Manager: Online\nINDI Server: Offline";
        // The manager still counts as answering here, yet being offline decides: the light is red.
        QTest::newRow("all offline") << false << true << false << "" << TrayLight::Red << "INDI Web Manager: Offline\nINDI Server: Offline";
        // What a silent web manager last said of its server is shown, but the light is not green.
        QTest::newRow("silent with server") << true << false << true << "127.0.0.1:7624" << TrayLight::Amber
                                            << "INDI Web Manager: Not answering\nINDI Server: Online at 127.0.0.1:7624";
        // Amber as in "manager only"; just the first tooltip line tells the two apart.
        QTest::newRow("silent") << true << false << false << "" << TrayLight::Amber << "INDI Web Manager: Not answering\nINDI Server: Offline";
        // A process that is gone is offline, whatever its last answer was.
        QTest::newRow("silent and gone") << false << false << false << "" << TrayLight::Red << "INDI Web Manager: Offline\nINDI Server: Offline";
    }

    void rules()
    {
        QFETCH(bool, manager);
        QFETCH(bool, answering);
        QFETCH(bool, server);
        QFETCH(QString, address);
        QFETCH(TrayLight, light);
        QFETCH(QString, subTitle);
        TrayState state;
        state.managerOnline = manager;
        state.managerAnswering = answering;
        state.serverOnline = server;
        state.serverAddress = address;
        QCOMPARE(trayLight(state), light);
        QCOMPARE(trayToolTipSubTitle(state), subTitle);
        // The title takes no state, so it must be the same for each row.
        QCOMPARE(trayToolTipTitle(), QStringLiteral("Telvane"));
    }

    // A stopped driver turns the light amber and is named, while its server runs.
    void stoppedDrivers_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QStringList>("stopped");
        QTest::addColumn<TrayLight>("light");
        QTest::addColumn<QString>("subTitle");
        QTest::newRow("one") << true << QStringList{u"CCD Simulator"_s} << TrayLight::Amber
                             << u"INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624\nDriver stopped: CCD Simulator"_s;
        // From two names on the label is plural, and the names are joined with a comma and a space
        // in list order.
        QTest::newRow("two") << true << QStringList{u"CCD Simulator"_s, u"Telescope Simulator"_s} << TrayLight::Amber
                             << u"INDI Web Manager: Online\nINDI Server: Online at 127.0.0.1:7624\nDrivers stopped: CCD Simulator, Telescope Simulator"_s;
        // With the server offline the list is left out of the tooltip; the light is amber anyway,
        // as the manager is online without a server.
        QTest::newRow("server offline") << false << QStringList{u"CCD Simulator"_s} << TrayLight::Amber << u"INDI Web Manager: Online\nINDI Server: Offline"_s;
    }

    void stoppedDrivers()
    {
        QFETCH(bool, server);
        QFETCH(QStringList, stopped);
        QFETCH(TrayLight, light);
        QFETCH(QString, subTitle);
        TrayState state;
        // managerAnswering keeps its default, which has to be true for the rows to read "Online"
        // rather than "Not answering".
        state.managerOnline = true;
        state.serverOnline = server;
        state.serverAddress = server ? u"127.0.0.1:7624"_s : QString();
        state.stoppedDrivers = stopped;
        QCOMPARE(trayLight(state), light);
        QCOMPARE(trayToolTipSubTitle(state), subTitle);
    }

    // The tray writes again only what differs: every field must count.
    void everyFieldCompares_data()
    {
        QTest::addColumn<int>("field");
        // The bound goes with the switch in everyFieldCompares(): 0 to 4 have a case, 5 takes the
        // default branch. A new member of TrayState needs a case and a higher bound, or it goes
        // unchecked.
        for (int field = 0; field < 6; ++field) {
            QTest::addRow("field %d", field) << field;
        }
    }

    void everyFieldCompares()
    {
        QFETCH(int, field);
        const TrayState state;
        TrayState other;
        switch (field) {
        case 0:
            // Flipping the default, rather than setting a fixed value, makes the two differ
            // whichever way the default stands.
            other.managerOnline = !state.managerOnline;
            break;
        case 1:
            other.managerAnswering = !state.managerAnswering;
            break;
        case 2:
            other.serverOnline = !state.serverOnline;
            break;
        case 3:
            other.serverAddress = QStringLiteral("127.0.0.1:7624");
            break;
        case 4:
            other.attention = !state.attention;
            break;
        default:
            other.stoppedDrivers = QStringList{QStringLiteral("CCD Simulator")};
        }
        // Without this check an operator== that returned false for everything would pass the next
        // line.
        QVERIFY(state == TrayState());
        QVERIFY(!(state == other));
    }
};

QTEST_GUILESS_MAIN(TrayStateTest)
#include "traystatetest.moc"
