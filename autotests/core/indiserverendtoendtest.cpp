// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The core against Debian's real indiserver with the CCD simulator, started as the web
// manager starts it (with a FIFO for its drivers, its log apart): a driver killed with
// SIGKILL is restarted by the server, and given up after its last restart; the state
// follows both. indiserver listens on every interface, so the test runs in a
// network namespace of its own, where only its loopback exists.
#include "coretestenvironment.h"
#include "fakewebmanager.h"
#include "indiclient.h"
#include "observatory.h"
#include "observatorytestaccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace
{
// Before any thread exists: a network namespace with its loopback up.
bool enterPrivateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

bool isolated = false;

// The live child of parent running program, from /proc; 0 when there is none.
qint64 childRunning(qint64 parent, const QString &program)
{
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) {
            continue;
        }
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // A killed one stays a zombie until the server reaps it.
        if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toLongLong() == parent
            && program.startsWith(QString::fromUtf8(line.mid(open + 1, close - open - 1)))) {
            return pid;
        }
    }
    return 0;
}
}

class IndiServerEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedDriverIsFollowed()
    {
        const QString indiserver = QStandardPaths::findExecutable(u"indiserver"_s);
        if (indiserver.isEmpty() || QStandardPaths::findExecutable(u"indi_simulator_ccd"_s).isEmpty()) {
            QSKIP("indiserver or indi_simulator_ccd is not installed (Debian: indi-bin)");
        }
        if (!isolated) {
            QSKIP("no network namespace of its own: indiserver would listen on every interface");
        }
        WebManagerClient::requestTimeout = 1000ms;
        // As the program has it: a driver that a busy machine restarts slowly is no stop.
        QCOMPARE(DriverHealthWatch::missingTime, 5000ms);
        IndiClient::firstRetryDelay = 100ms;
        CoreTestEnvironment environment;
        FakeWebManager manager;
        Options::setManagerPortNumber(QString::number(manager.port()));
        const quint16 port = CoreTestEnvironment::closedPort();

        Observatory core;
        QSignalSpy log(&core, &Observatory::logEntry);
        QSignalSpy stops(&core, &Observatory::driverStopped);
        // One restart allowed, so that the second kill is the last.
        QProcess server;
        QStringList serverLines;
        connect(&server, &QProcess::readyReadStandardError, this, [&]() {
            while (server.canReadLine()) {
                serverLines.append(QString::fromLocal8Bit(server.readLine()).trimmed());
            }
        });
        server.setReadChannel(QProcess::StandardError);
        // With a FIFO the server stays when its last driver is gone, as the web manager's does.
        const QString fifo = environment.home.filePath(u"indiFIFO"_s);
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        server.start(indiserver, {u"-r"_s, u"1"_s, u"-p"_s, QString::number(port), u"-f"_s, fifo, u"indi_simulator_ccd"_s});
        QVERIFY(server.waitForStarted());

        manager.serveStopped();
        manager.setAnswer("GET", WebManagerClient::serverStatusPath, 200, R"([{"status":"True","active_profile":"Simulators"}])");
        manager.setAnswer("GET",
                          WebManagerClient::profilesPath,
                          200,
                          R"([{"id":1,"name":"Simulators","port":)" + QByteArray::number(port) + R"(,"autostart":0,"autoconnect":0}])");
        manager.setAnswer("GET",
                          WebManagerClient::runningDriversPath,
                          200,
                          R"([{"name":"CCD Simulator","label":"CCD Simulator","skeleton":null,"version":"1.0","binary":"indi_simulator_ccd",)"
                          R"("family":"CCDs","mdpd":false,"custom":false,"rule":null,"role":""}])");
        const auto stateIs = [&core](const QString &words, int timeout) {
            return ObservatoryTestAccess::pollUntil(
                core,
                [&words](const ObservatoryState &state) {
                    return !state.driverHealth.isEmpty() && driverHealthText(state.driverHealth.first()) == words;
                },
                timeout);
        };
        QVERIFY2(stateIs(u"running, not connected"_s, 15000), qPrintable(serverLines.join(u'\n')));

        // Connected by another client, as Ekos would.
        QTcpSocket ekos;
        ekos.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(ekos.waitForConnected(5000));
        ekos.write("<getProperties version=\"1.7\"/>\n");
        // Asked again while it is not connected: a busy machine's driver may miss the first.
        const auto askConnect = [&ekos]() {
            ekos.write("<newSwitchVector device=\"CCD Simulator\" name=\"CONNECTION\">\n"
                       "<oneSwitch name=\"CONNECT\">On</oneSwitch>\n<oneSwitch name=\"DISCONNECT\">Off</oneSwitch>\n</newSwitchVector>\n");
        };
        QTimer asking;
        connect(&asking, &QTimer::timeout, &ekos, askConnect);
        asking.start(2000);
        askConnect();
        QVERIFY2(stateIs(u"running, connected"_s, 20000),
                 qPrintable(serverLines.join(u'\n') + u"\nstate: "_s + driverHealthText(core.state().driverHealth.value(0))));
        asking.stop();
        QTRY_VERIFY(log.contains(QVariantList{u"INDI: device CCD Simulator connected"_s}));
        ekos.abort();

        // Bytes on the connection in a quiet while, for the record.
        const int seconds = qEnvironmentVariableIntValue("TELVANE_INDI_BYTES_SECONDS");
        if (seconds > 0) {
            const qint64 before = core.indiClient().bytesReceived();
            qInfo("received %lld bytes since connecting", before);
            QTest::qWait(seconds * 1000);
            qInfo("received %lld bytes in %d s", core.indiClient().bytesReceived() - before, seconds);
        }

        qint64 driver = childRunning(server.processId(), u"indi_simulator_ccd"_s);
        QVERIFY(driver > 0);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(driver), SIGKILL), 0);
        QVERIFY2(stateIs(u"running, restarted 1 time"_s, 10000), qPrintable(serverLines.join(u'\n')));
        qInfo("kill -9 to the row's new state: %lld ms", clock.elapsed());
        QVERIFY(log.contains(QVariantList{u"INDI: driver CCD Simulator stopped and was restarted (1)"_s}));
        QCOMPARE(stops.size(), 0);

        QTRY_VERIFY_WITH_TIMEOUT((driver = childRunning(server.processId(), u"indi_simulator_ccd"_s)) > 0, 10000);
        clock.restart();
        QCOMPARE(::kill(pid_t(driver), SIGKILL), 0);
        QVERIFY2(stateIs(u"stopped"_s, 15000), qPrintable(serverLines.join(u'\n') + u"\nstate: "_s + driverHealthText(core.state().driverHealth.value(0))));
        qInfo("kill -9 of the last restart to \"stopped\": %lld ms, of which %lld ms waiting for the device to come back",
              clock.elapsed(),
              qint64(DriverHealthWatch::missingTime.count()));
        QVERIFY(core.indiClient().connected());
        // What the server's log says when it gives up: the web manager 1.1.0 writes that log
        // to a file of its own, so the state cannot wait for it.
        QVERIFY2(serverLines.filter(u"Driver indi_simulator_ccd: Terminated after #1 restarts"_s).size() == 1, qPrintable(serverLines.join(u'\n')));
        QCOMPARE(stops.size(), 1);
        QVERIFY(log.contains(QVariantList{u"INDI: driver CCD Simulator stopped"_s}));

        manager.serveStopped();
        QVERIFY(ObservatoryTestAccess::pollUntil(core, [](const ObservatoryState &state) {
            return state.driverHealth.isEmpty();
        }));
        QVERIFY(!core.indiClient().started());
        server.kill();
        server.waitForFinished();
    }
};

int main(int argc, char **argv)
{
    isolated = enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    IndiServerEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "indiserverendtoendtest.moc"
