// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "mainwindowtestaccess.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

// The whole program in a real window system, driven through its own buttons: a
// stand-in web manager, a Python script that serves the web manager's JSON interface
// on a loopback port, is started, shows its profile, starts and stops its INDI
// server, is stopped, and the program quits through its close question.
class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    static bool logContains(MainWindow &window, const QString &text)
    {
        return TestHelpers::logText(window).contains(text);
    }

    static QStringList drivers(MainWindow &window)
    {
        return TestHelpers::listItems(MainWindowTestAccess::ui(window)->driversDisplay);
    }

private Q_SLOTS:
    void startUseStopQuit()
    {
        TestEnvironment environment;
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            QSKIP("python3 is needed for the stand-in web manager");
        }
        const QString killallRecord = scratch.filePath(QStringLiteral("killall-record"));
        const QString webRecord = scratch.filePath(QStringLiteral("indi-web-record"));
        qputenv("FAKE_KILLALL_RECORD", QFile::encodeName(killallRecord));
        qputenv("FAKE_INDI_WEB_RECORD", QFile::encodeName(webRecord));
        ExternalPrograms::systemIndiWeb = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.py");
        ExternalPrograms::killall = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-killall");
        const QString port = QString::number(TestEnvironment::closedPort());
        Options::setSystemPython(python);
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumberDefault(false);
        Options::setManagerPortNumber(port);

        QList<MessageRequest> boxes;
        MessageBox::setAnswerer([&boxes](const MessageRequest &request) {
            boxes.append(request);
            // The close question's first button is "Quit".
            return MessageAnswer{QMessageBox::NoButton, request.customButtons.isEmpty() ? -1 : 0};
        });

        MainWindow window;

        MainWindowTestAccess::settle(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Python and the web manager were found: the settings were applied, nothing asked.
        QVERIFY(boxes.isEmpty());
        auto *ui = MainWindowTestAccess::ui(window);
        QCOMPARE(ui->displayWebManagerPath->text(), QStringLiteral("http://127.0.0.1:") + port);
        QCOMPARE(ui->statusDisplay->text(), QStringLiteral("Offline"));

        QTest::mouseClick(ui->restartWebManager, Qt::LeftButton);
        QTRY_COMPARE(ui->statusDisplay->text(), QStringLiteral("Online"));
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        QVERIFY(process);
        QTRY_VERIFY_WITH_TIMEOUT(logContains(window, QStringLiteral("fake web manager listening on 127.0.0.1:") + port), 10000);
        QTRY_VERIFY(logContains(window, QStringLiteral("fake web manager drivers from /usr/local/share/indi")));
        QFile record(webRecord);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(record.readAll()).contains(QStringLiteral("arg=--port\narg=") + port + QLatin1Char('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(ui->profileBox->count(), 1, 10000);
        QCOMPARE(ui->profileBox->currentText(), QStringLiteral("Simulators"));
        QVERIFY(ui->profileBox->isEnabled());
        QCOMPARE(ui->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QVERIFY(drivers(window).isEmpty());

        QTest::mouseClick(ui->startINDIServer, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui->serverStatusDisplay->text(), QStringLiteral("Online"), 10000);
        QCOMPARE(ui->serverStatusDisplay->styleSheet(), QStringLiteral("QLineEdit {background-color: green;}"));
        QCOMPARE(MainWindowTestAccess::serverStatusAction(window)->text(), QStringLiteral("INDI Server: Online"));
        QTRY_COMPARE_WITH_TIMEOUT(drivers(window), QStringList{QStringLiteral("Telescope Simulator")}, 10000);
        QVERIFY(!ui->profileBox->isEnabled());
        QCOMPARE(ui->displayINDIServerPath->text(), QStringLiteral("127.0.0.1:7624"));
        QTRY_VERIFY(logContains(window, QStringLiteral("INDI server started for profile Simulators")));
        // The web manager's lines for the poll stay out of the log; the others stay in.
        QTRY_VERIFY(logContains(window, QStringLiteral("\"POST /api/server/start/Simulators HTTP/1.1\" 200 ")));
        QVERIFY(!logContains(window, QStringLiteral("\"GET /api/")));

        QTest::mouseClick(ui->stopINDIServer, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui->serverStatusDisplay->text(), QStringLiteral("Offline"), 10000);
        QTRY_VERIFY(drivers(window).isEmpty());
        QTRY_VERIFY(ui->profileBox->isEnabled());

        QTest::mouseClick(ui->stopWebManager, Qt::LeftButton);
        QTRY_COMPARE(ui->statusDisplay->text(), QStringLiteral("Offline"));
        QVERIFY(!MainWindowTestAccess::statusTimer(window).isActive());
        QTRY_COMPARE(process->state(), QProcess::NotRunning);
        QVERIFY(logContains(window, QStringLiteral("INDI Web Manager Shut down successfully.")));
        QVERIFY(!logContains(window, QStringLiteral("INDI Web Manager Shut down with error.")));
        // Its own web manager is ended by its process id; nothing is ended by name.
        QVERIFY(!QFile::exists(killallRecord));
        // The host list kept to the loopback address all along.
        QCOMPARE(Options::managerHostNameOrIP(), QStringLiteral("127.0.0.1"));

        QVERIFY(boxes.isEmpty());
        window.close();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Do you really want to quit, or just hide the window?"));
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(EndToEndTest)

#include "endtoendtest.moc"
