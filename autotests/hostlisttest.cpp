// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakewebmanager.h"
#include "hostentries.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"
#include "themecolours.h"
#include "webmanagerapi.h"

#include <KStatusNotifierItem>

#include <QClipboard>
#include <QDesktopServices>
#include <QHostInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(HostNetworkState)

namespace
{
// Addresses are given as text and keep their order, which the tests rely on: the list shows them
// in that order and sameAddresses() compares them by it.
HostInterface networkInterface(const QString &name, QNetworkInterface::InterfaceType type, const QStringList &addresses, bool up = true)
{
    HostInterface result;
    result.name = name;
    result.type = type;
    result.up = up;
    for (const QString &address : addresses) {
        result.addresses.append(QHostAddress(address));
    }
    return result;
}

// As the list's tooltip names them.
QString colourName(bool reachableAnywhere)
{
    return reachableAnywhere ? QStringLiteral("green") : QStringLiteral("blue");
}

QBrush entryBrush(const QListWidget *list, bool reachableAnywhere)
{
    // The colour depends on the background it is read on, so the expected brush starts from the
    // list's own Base colour. The pattern is part of a QBrush comparison and has to match as well.
    return QBrush(hostEntryColour(reachableAnywhere, list->palette().color(QPalette::Base)), Qt::SolidPattern);
}

QStringList described(const QList<HostEntry> &entries)
{
    QStringList result;
    for (const HostEntry &entry : entries) {
        result << entry.text + QStringLiteral(" | ") + entry.toolTip + QStringLiteral(" | ") + colourName(entry.reachableAnywhere);
    }
    return result;
}

// Holds an IPv6 address beside the IPv4 one, so each case that uses it also checks that "::1"
// makes no entry.
const HostInterface loopback = networkInterface(QStringLiteral("lo"), QNetworkInterface::Loopback, {QStringLiteral("127.0.0.1"), QStringLiteral("::1")});
}

// Takes the links that would go to the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices finds this slot by the name given as a string in
    // openWebManagerOpensTheLink(), so a new name here has to be changed there too; the compiler
    // does not notice a difference.
    void open(const QUrl &url)
    {
        urls << url;
    }
};

// The tests go from the plain functions, which turn a described network into entries and pick one,
// to a real window whose list is filled from a network fed through HostNetwork's provider.
// Settings and provider are shared by the whole process, so init() puts both back before each
// test.
class HostListTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    // The manager port as it stands once the test environment is made. Tests that need another
    // port change the setting, and init() returns to this one.
    QString closedPort;

    static void feed(const HostNetworkState &network)
    {
        // The provider holds its own copy of the network. Changing the caller's variable
        // afterwards has no effect until it is fed again, which unchangedTickKeepsChoice() uses to
        // decide when a change is seen.
        HostNetwork::setProvider([network]() {
            return network;
        });
    }

    // A window whose poll does not tick by itself, so that each test decides when
    // the host list is checked.
    static std::unique_ptr<MainWindow> quietWindow()
    {
        auto window = std::make_unique<MainWindow>();
        MainWindowTestAccess::settle(*window);
        MainWindowTestAccess::statusTimer(*window).stop();
        return window;
    }

    static QListWidget *list(MainWindow &window)
    {
        return MainWindowTestAccess::ui(window)->ipListDisplay;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment comes first, since the port read next is to be the one that stands in
        // the settings after it was made.
        environment = new TestEnvironment;
        closedPort = Options::managerPortNumber();
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    void init()
    {
        // A choice in the list is written to these settings, so without the reset the host chosen
        // in one test would decide the row selected in the next.
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setCustomHostNameOrIP(QString());
        Options::setManagerPortNumber(closedPort);
        HostNetwork::setProvider(&TestEnvironment::loopbackNetwork);
    }

    void cleanup()
    {
        // QTest calls this after a failed test too, so a fed network does not outlast the test
        // that fed it.
        HostNetwork::setProvider(&TestEnvironment::loopbackNetwork);
    }

    void typeNames_data()
    {
        QTest::addColumn<QNetworkInterface::InterfaceType>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("loopback") << QNetworkInterface::Loopback << QStringLiteral("Localhost");
        QTest::newRow("virtual") << QNetworkInterface::Virtual << QStringLiteral("Virtual");
        QTest::newRow("ethernet") << QNetworkInterface::Ethernet << QStringLiteral("Ethernet");
        QTest::newRow("slip") << QNetworkInterface::Slip << QStringLiteral("Serial Line IP");
        QTest::newRow("ppp") << QNetworkInterface::Ppp << QStringLiteral("Point to Point Protocol");
        QTest::newRow("wifi") << QNetworkInterface::Wifi << QStringLiteral("Wifi");
        // Interface types without a name of their own share the name of the unknown type; CAN bus
        // and FireWire stand for them here.
        QTest::newRow("can bus") << QNetworkInterface::CanBus << QStringLiteral("Unknown");
        QTest::newRow("firewire") << QNetworkInterface::Ieee1394 << QStringLiteral("Unknown");
        QTest::newRow("unknown") << QNetworkInterface::Unknown << QStringLiteral("Unknown");
    }

    void typeNames()
    {
        QFETCH(QNetworkInterface::InterfaceType, type);
        QFETCH(QString, name);
        QCOMPARE(interfaceTypeName(type), name);
    }

    void entries_data()
    {
        QTest::addColumn<QList<HostInterface>>("interfaces");
        QTest::addColumn<QString>("customHost");
        QTest::addColumn<QStringList>("entries");

        // The host name leads every expected list, even when there are no interfaces, and counts
        // as reachable from anywhere. Of the addresses below, the loopback one is blue and those
        // of the other interfaces are green.
        const QString hostName = QStringLiteral("telescope | Local Hostname | green");
        const QString loopbackEntry = QStringLiteral("127.0.0.1 | lo, Localhost | blue");

        QTest::newRow("no interfaces") << QList<HostInterface>() << QString() << QStringList{hostName};
        QTest::newRow("loopback in blue") << QList<HostInterface>{loopback} << QString() << QStringList{hostName, loopbackEntry};
        // An interface with only IPv6 addresses leaves no trace: eth0 does not appear, not even by
        // its name.
        QTest::newRow("IPv6 only left out") << QList<HostInterface>{loopback,
                                                                    networkInterface(QStringLiteral("eth0"),
                                                                                     QNetworkInterface::Ethernet,
                                                                                     {QStringLiteral("fe80::1"), QStringLiteral("2001:db8::1")})}
                                            << QString() << QStringList{hostName, loopbackEntry};
        // Of the four addresses the second and the fourth are IPv4. Both become entries of wlan0,
        // in the order in which the interface gives them and not sorted.
        QTest::newRow("mixed keeps IPv4 in order") << QList<HostInterface>{networkInterface(
            QStringLiteral("wlan0"),
            QNetworkInterface::Wifi,
            {QStringLiteral("fe80::2"), QStringLiteral("192.168.1.20"), QStringLiteral("2001:db8::2"), QStringLiteral("10.0.0.20")})}
                                                   << QString()
                                                   << QStringList{hostName,
                                                                  QStringLiteral("192.168.1.20 | wlan0, Wifi | green"),
                                                                  QStringLiteral("10.0.0.20 | wlan0, Wifi | green")};
        QTest::newRow("unknown type") << QList<HostInterface>{networkInterface(
            QStringLiteral("can0"), QNetworkInterface::CanBus, {QStringLiteral("172.16.0.5")})}
                                      << QString() << QStringList{hostName, QStringLiteral("172.16.0.5 | can0, Unknown | green")};
        // Equal addresses are not merged, as the tooltips tell their interfaces apart. The choice
        // by text is then ambiguous, which choice() covers with its "two matches" row.
        QTest::newRow("one address on two interfaces")
            << QList<HostInterface>{networkInterface(QStringLiteral("eth0"), QNetworkInterface::Ethernet, {QStringLiteral("192.168.1.20")}),
                                    networkInterface(QStringLiteral("br0"), QNetworkInterface::Virtual, {QStringLiteral("192.168.1.20")})}
            << QString()
            << QStringList{hostName, QStringLiteral("192.168.1.20 | eth0, Ethernet | green"), QStringLiteral("192.168.1.20 | br0, Virtual | green")};
        // Entries are made without regard to whether the interface is up. allAddresses() does look
        // at it, as machineAddressesAreThoseOfInterfacesUp() checks.
        QTest::newRow("interface down still listed") << QList<HostInterface>{networkInterface(
            QStringLiteral("eth1"), QNetworkInterface::Ethernet, {QStringLiteral("192.168.2.2")}, false)}
                                                     << QString() << QStringList{hostName, QStringLiteral("192.168.2.2 | eth1, Ethernet | green")};
        QTest::newRow("custom host added") << QList<HostInterface>{loopback} << QStringLiteral("telescope.local")
                                           << QStringList{hostName, loopbackEntry, QStringLiteral("telescope.local | Custom Host/IP | blue")};
        // A custom host whose text is already in the list, as host name or as address, gets no
        // second entry.
        QTest::newRow("custom host is the host name") << QList<HostInterface>{loopback} << QStringLiteral("telescope") << QStringList{hostName, loopbackEntry};
        QTest::newRow("custom host is a listed address")
            << QList<HostInterface>{loopback} << QStringLiteral("127.0.0.1") << QStringList{hostName, loopbackEntry};
        // The comparison with the listed texts is case-sensitive, so "Telscope" spelled with
        // another capital counts as a different host and is added at the end.
        QTest::newRow("custom host differs in case") << QList<HostInterface>{loopback} << QStringLiteral("Telescope")
                                                     << QStringList{hostName, loopbackEntry, QStringLiteral("Telescope | Custom Host/IP | blue")};
    }

    void entries()
    {
        QFETCH(QList<HostInterface>, interfaces);
        QFETCH(QString, customHost);
        QFETCH(QStringList, entries);
        QCOMPARE(described(hostEntries({QStringLiteral("telescope"), interfaces}, customHost)), entries);
    }

    void addressComparison_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<bool>("same");
        const QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("::1"), QStringLiteral("192.168.1.20")};
        QTest::newRow("both empty") << QStringList() << QStringList() << true;
        QTest::newRow("unchanged") << addresses << addresses << true;
        // A list that was empty so far differs from the first addresses reported, which is what
        // lets a first fill happen.
        QTest::newRow("first report") << QStringList() << addresses << false;
        QTest::newRow("IPv6 changed") << addresses << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::2"), QStringLiteral("192.168.1.20")} << false;
        // The same addresses in another order count as a change, so the comparison goes position
        // by position and not as between sets.
        QTest::newRow("order changed") << addresses << QStringList{QStringLiteral("::1"), QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20")} << false;
        QTest::newRow("one gone") << addresses << addresses.mid(0, 2) << false;
    }

    void addressComparison()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, current);
        QFETCH(bool, same);
        QList<QHostAddress> shownAddresses;
        QList<QHostAddress> currentAddresses;
        for (const QString &address : shown) {
            shownAddresses << QHostAddress(address);
        }
        for (const QString &address : current) {
            currentAddresses << QHostAddress(address);
        }
        QCOMPARE(sameAddresses(shownAddresses, currentAddresses), same);
    }

    void machineAddressesAreThoseOfInterfacesUp()
    {
        const HostNetworkState network{
            QStringLiteral("telescope"),
            {loopback, networkInterface(QStringLiteral("eth1"), QNetworkInterface::Ethernet, {QStringLiteral("192.168.2.2")}, false)}};
        QCOMPARE(network.allAddresses(), loopback.addresses);
    }

    // Only reads the machine's interfaces; nothing is contacted.
    void machineNetworkMatchesQt()
    {
        const HostNetworkState machine = HostNetwork::machine();
        QCOMPARE(machine.hostName, QHostInfo::localHostName());
        // sameAddresses() heeds the order, so the machine's state has to list its addresses in the
        // same order as Qt, not just the same ones.
        QVERIFY(sameAddresses(machine.allAddresses(), QNetworkInterface::allAddresses()));
    }

    // Every watch looks at its first question, whatever another one has heard; with
    // a provider standing in, at every one.
    void networkWatchLooksFirstAndWithProvider()
    {
        // init() has put a provider in place. It is taken out here, since with one each question
        // is answered with yes and the first question would show nothing.
        HostNetwork::setProvider({});
        HostNetworkWatch first;
        QVERIFY(first.mayHaveChanged());
        // Made after the first watch has had its answer: what one watch has used up must not count
        // for another.
        HostNetworkWatch second;
        QVERIFY(second.mayHaveChanged());
        HostNetwork::setProvider(&TestEnvironment::loopbackNetwork);
        // This watch has already had its first question, so the yes now comes from the provider.
        // Asking twice shows that it is not used up by one answer.
        QVERIFY(first.mayHaveChanged());
        QVERIFY(first.mayHaveChanged());
    }

    void choice_data()
    {
        QTest::addColumn<QString>("chosenHost");
        QTest::addColumn<int>("row");
        // The numbers are rows in the list of four built in choice(). Only a text found exactly
        // once selects its own row, here 3; two matches, none or an empty host all lead to row 0,
        // the host name.
        QTest::newRow("one match") << QStringLiteral("10.0.0.20") << 3;
        QTest::newRow("host name") << QStringLiteral("telescope") << 0;
        QTest::newRow("two matches") << QStringLiteral("192.168.1.20") << 0;
        QTest::newRow("no match") << QStringLiteral("elsewhere") << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    void choice()
    {
        QFETCH(QString, chosenHost);
        QFETCH(int, row);
        QList<HostEntry> entries;
        for (const char *text : {"telescope", "192.168.1.20", "192.168.1.20", "10.0.0.20"}) {
            entries.append({QString::fromLatin1(text), QString(), false});
        }
        QCOMPARE(chosenHostEntry(entries, chosenHost), row);
    }

    void listShowsEntriesAndChoice()
    {
        const auto window = quietWindow();
        auto *ui = MainWindowTestAccess::ui(*window);
        Options::setManagerPortNumber(QStringLiteral("9876"));
        MainWindowTestAccess::updateHostList(*window);

        // One row for the host name and one for 127.0.0.1.
        QCOMPARE(list(*window)->count(), 2);
        const QListWidgetItem *hostName = list(*window)->item(0);
        QCOMPARE(hostName->text(), QStringLiteral("localhost"));
        QCOMPARE(hostName->toolTip(), QStringLiteral("Local Hostname"));
        QCOMPARE(hostName->foreground(), entryBrush(list(*window), true));
        const QListWidgetItem *address = list(*window)->item(1);
        QCOMPARE(address->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(address->toolTip(), QStringLiteral("lo, Localhost"));
        QCOMPARE(address->foreground(), entryBrush(list(*window), false));

        QCOMPARE(list(*window)->currentRow(), 1);
        QCOMPARE(ui->hostDisplay->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ui->ipInformation->text(), QStringLiteral("lo, Localhost"));
        QCOMPARE(ui->displayWebManagerPath->text(), QStringLiteral("http://127.0.0.1:9876"));
        // The port shown is the one the link uses, not the form's fixed text.
        QCOMPARE(ui->portDisplay->text(), QStringLiteral("9876"));
    }

    void unchangedTickKeepsChoice()
    {
        HostNetworkState network = TestEnvironment::loopbackNetwork();
        network.interfaces << networkInterface(QStringLiteral("dummy0"), QNetworkInterface::Virtual, {QStringLiteral("127.0.0.2")});
        feed(network);
        const auto window = quietWindow();
        MainWindowTestAccess::updateHostList(*window);
        // Choosing the row also writes its text to the setting. The rebuild further down depends
        // on this, as it finds the row again by that text.
        list(*window)->setCurrentRow(2);
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("127.0.0.2"));

        // The spies start after the first fill. A rebuild with equal contents would look the same
        // in the list, but it would insert rows and be counted here.
        QSignalSpy inserted(list(*window)->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy selections(list(*window), &QListWidget::itemSelectionChanged);
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(selections.count(), 0);
        QCOMPARE(list(*window)->currentItem()->text(), QStringLiteral("127.0.0.2"));

        // A change of an IPv6 address, never shown, still rebuilds the list; the
        // choice survives through the setting.
        network.interfaces[0].addresses[1] = QHostAddress(QStringLiteral("::2"));
        feed(network);
        MainWindowTestAccess::updateHostList(*window);
        QVERIFY(inserted.count() > 0);
        QCOMPARE(list(*window)->count(), 3);
        QCOMPARE(list(*window)->currentItem()->text(), QStringLiteral("127.0.0.2"));
    }

    void noAddressesNoList()
    {
        // For a machine without interfaces hostEntries() still gives the host name, as its "no
        // interfaces" row shows. The window's list stays empty all the same, and the chosen host
        // in the settings is not overwritten.
        feed({QStringLiteral("localhost"), {}});
        const auto window = quietWindow();
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(list(*window)->count(), 0);
        QCOMPARE(MainWindowTestAccess::ui(*window)->hostDisplay->text(), QStringLiteral("localhost"));
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("127.0.0.1"));
    }

    void outdatedListIsRebuilt()
    {
        const auto window = quietWindow();
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(list(*window)->count(), 2);

        // A new custom host alone does not pass the change check ...
        Options::setCustomHostNameOrIP(QStringLiteral("127.0.0.3"));
        // The addresses are the same as at the last update, and the custom host is not among what
        // is compared, so the list keeps its two rows.
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(list(*window)->count(), 2);

        // ... but applying the settings marks the list outdated.
        MainWindowTestAccess::hostListOutdated(*window) = true;
        // The flag forces the rebuild although no address has changed. The update also clears it,
        // as the last check of this test shows; otherwise each later tick would rebuild the list
        // again.
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(list(*window)->count(), 3);
        const QListWidgetItem *custom = list(*window)->item(2);
        QCOMPARE(custom->text(), QStringLiteral("127.0.0.3"));
        QCOMPARE(custom->toolTip(), QStringLiteral("Custom Host/IP"));
        QCOMPARE(custom->foreground(), entryBrush(list(*window), false));
        // The rebuild finds the choice again by the text in the settings and does not move to the
        // new row.
        QCOMPARE(list(*window)->currentItem()->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(!MainWindowTestAccess::hostListOutdated(*window));
    }

    void hostNameChosen_data()
    {
        QTest::addColumn<QString>("managerHost");
        QTest::newRow("two entries") << QStringLiteral("127.0.0.1");
        QTest::newRow("no entry") << QStringLiteral("127.0.0.9");
    }

    void hostNameChosen()
    {
        QFETCH(QString, managerHost);
        HostNetworkState network = TestEnvironment::loopbackNetwork();
        network.interfaces << networkInterface(QStringLiteral("dummy0"), QNetworkInterface::Virtual, {QStringLiteral("127.0.0.1")});
        feed(network);
        Options::setManagerHostNameOrIP(managerHost);
        const auto window = quietWindow();
        MainWindowTestAccess::updateHostList(*window);

        QCOMPARE(list(*window)->count(), 3);
        QCOMPARE(list(*window)->currentRow(), 0);
        // The fallback is more than a selection: it replaces the host in the settings, so the
        // window and the settings name the same host afterwards.
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("localhost"));
        QCOMPARE(MainWindowTestAccess::ui(*window)->hostDisplay->text(), QStringLiteral("localhost"));
        QCOMPARE(MainWindowTestAccess::ui(*window)->ipInformation->text(), QStringLiteral("Local Hostname"));
    }

    void selectionWithoutCurrentEntryChangesNothing()
    {
        const auto window = quietWindow();
        auto *ui = MainWindowTestAccess::ui(*window);
        MainWindowTestAccess::updateHostList(*window);
        // The current entry is cleared before the setting and the text are given their marker
        // values, so that whatever the list signals while clearing cannot disturb them. The
        // handler is then called directly and has to leave both as they are.
        list(*window)->setCurrentItem(nullptr);
        QVERIFY(!list(*window)->currentItem());
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.9"));
        ui->hostDisplay->setText(QStringLiteral("untouched"));
        MainWindowTestAccess::hostSelectionChanged(*window);
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("127.0.0.9"));
        QCOMPARE(ui->hostDisplay->text(), QStringLiteral("untouched"));
    }

    void choiceRefreshesAtOnceAndCopiesShownTexts()
    {
        FakeWebManager manager;
        QVERIFY(manager.isListening());
        manager.serveStopped();
        const QString port = QString::number(manager.port());
        // The first choice talks to a closed port; the user's choice to the fake.
        Options::setManagerHostNameOrIP(QStringLiteral("localhost"));
        const auto window = quietWindow();
        auto *ui = MainWindowTestAccess::ui(*window);
        MainWindowTestAccess::updateHostList(*window);
        QCOMPARE(list(*window)->currentRow(), 0);
        // The port in the settings is still the closed one, so nothing has reached the fake yet
        // and the requests compared below stem from the choice alone.
        QVERIFY(manager.requests().isEmpty());

        // The port has to be set before the row, because the choice sends its requests at once and
        // would otherwise still use the closed port.
        Options::setManagerPortNumber(port);
        list(*window)->setCurrentRow(1);
        // Asked at once, without a tick.
        MainWindowTestAccess::settle(*window);
        // The whole list of paths is compared, so this fixes the order, status before profiles,
        // and also that nothing is asked twice.
        QCOMPARE(manager.paths("GET"), QList<QByteArray>({WebManagerClient::serverStatusPath, WebManagerClient::profilesPath}));
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ui->hostDisplay->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ui->ipInformation->text(), QStringLiteral("lo, Localhost"));
        QCOMPARE(ui->displayWebManagerPath->text(), manager.baseUrl());
        QCOMPARE(ui->portDisplay->text(), port);
        // The port after the colon comes from the profiles the manager answers with, not from the
        // manager's own port. It disappears below when the list of profiles is empty.
        QCOMPARE(ui->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));

        QClipboard *clipboard = QGuiApplication::clipboard();
        ui->copyManagerToClipboard->click();
        QCOMPARE(clipboard->text(QClipboard::Clipboard), manager.baseUrl());
        ui->copyServerToClipboard->click();
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("127.0.0.1:7624"));

        // With no profile known, the server address is the host and a colon.
        manager.setAnswer("GET", WebManagerClient::profilesPath, 200, "[]");
        // The window's timer is stopped, so the changed answer is noticed only through this
        // refresh.
        MainWindowTestAccess::refreshStatus(*window);
        ui->copyServerToClipboard->click();
        QCOMPARE(clipboard->text(QClipboard::Clipboard), QStringLiteral("127.0.0.1:"));
    }

    void openWebManagerOpensTheLink()
    {
        UrlCatcher catcher;
        // The handler applies to the whole process. It is removed again before the comparison,
        // because a failed QCOMPARE returns from the test at once and would skip the removal.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        const auto window = quietWindow();
        auto *ui = MainWindowTestAccess::ui(*window);
        ui->openWebManager->click();
        ui->configureINDIServer->click();
        // The action in the tray's menu is found by its English text, so the test needs an
        // untranslated interface. Were it not found, nothing would be triggered and the comparison
        // would miss the third link.
        const auto actions = window->findChild<KStatusNotifierItem *>()->contextMenu()->actions();
        for (QAction *action : actions) {
            if (action->text() == QStringLiteral("Open Web Manager")) {
                action->trigger();
            }
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

        // The host is the one init() sets and the port is the closed one, so the link is right
        // without any manager answering.
        const QUrl link(QStringLiteral("http://127.0.0.1:") + closedPort);
        // One link from each of the two buttons and one from the tray's menu, all the same.
        QCOMPARE(catcher.urls, QList<QUrl>({link, link, link}));
    }
};

QTEST_MAIN(HostListTest)
#include "hostlisttest.moc"
