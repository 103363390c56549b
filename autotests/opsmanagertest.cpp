#include "opsmanager.h"
#include "autostartentry.h"
#include "defaultpaths.h"
#include "inputdialogs.h"
#include "launchatstartup.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"

#include <KConfigDialog>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace
{
const QString systemServiceFile = QStringLiteral("/etc/systemd/system/telvane.service");

const QString registerLabel = QStringLiteral("To create the service file and enable the service, we need to use sudo. \nYour admin password please:");
const QString removeLabel = QStringLiteral("To delete the service file and stop the service, we need to use sudo. \nYour admin password please:");
const QString noPassword = QStringLiteral(
    "Since we cannot get your sudo password, we can't complete your request.  You can try clicking the button again and entering your password, or manually "
    "do it using the following steps in a Terminal.");

// The unit file, line by line.
QString expectedUnit(int delay, const QString &home, const QString &user, const QString &executable)
{
    const QStringList lines{
        QStringLiteral("[Unit]"),
        QStringLiteral("Description=Telvane"),
        QStringLiteral("After=multi-user.target"),
        QString(),
        QStringLiteral("[Service]"),
        QStringLiteral("ExecStartPre=/bin/sleep ") + QString::number(delay),
        QStringLiteral("Environment=\"DISPLAY=:0\""),
        QStringLiteral("Environment=XAUTHORITY=") + home + QStringLiteral("/.Xauthority"),
        QStringLiteral("Type=idle"),
        QStringLiteral("User=") + user,
        QStringLiteral("ExecStart=") + executable,
        QString(),
        QStringLiteral("[Install]"),
        QStringLiteral("WantedBy=multi-user.target"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One call of the fake sudo: its arguments and the first line it read.
struct SudoCall
{
    QStringList arguments;
    QString input;
    bool lineFeed = false;
};

QList<SudoCall> sudoCalls(const QString &log)
{
    QList<SudoCall> calls;
    const QStringList lines = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line == QLatin1String("call")) {
            calls.append(SudoCall());
        } else if (line.startsWith(QLatin1String("arg="))) {
            calls.last().arguments.append(line.mid(4));
        } else if (line.startsWith(QLatin1String("stdin="))) {
            calls.last().input = line.mid(6);
        } else if (line.startsWith(QLatin1String("newline="))) {
            calls.last().lineFeed = line == QLatin1String("newline=yes");
        }
    }
    return calls;
}

// Everything written to the debug output meanwhile, whatever the logging rules say.
class DebugOutput
{
public:
    DebugOutput()
    {
        self = this;
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            self->messages.append(message);
            self->previousHandler(type, context, message);
        });
        previousFilter = QLoggingCategory::installFilter([](QLoggingCategory *category) {
            category->setEnabled(QtDebugMsg, true);
            category->setEnabled(QtInfoMsg, true);
        });
    }
    ~DebugOutput()
    {
        QLoggingCategory::installFilter(previousFilter);
        qInstallMessageHandler(previousHandler);
        self = nullptr;
    }
    QStringList messages;

private:
    static inline DebugOutput *self = nullptr;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
};
}

class OpsManagerTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    MainWindow *window = nullptr;
    QList<InputRequest> requests;
    QList<InputAnswer> answers;
    QString sudoLog;
    QString systemFolder;

    template<typename T>
    static T *child(QObject *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }

    QString home() const
    {
        return environment->home.path();
    }

    QString stagingFile() const
    {
        return home() + QStringLiteral("/telvane.service");
    }

    QString scratchServiceFile() const
    {
        return systemFolder + QStringLiteral("/telvane.service");
    }

    void answer(const InputAnswer &reply)
    {
        answers.append(reply);
    }

    void answerDialogs()
    {
        InputDialogs::setAnswerer([this](const InputRequest &request) {
            requests.append(request);
            return answers.isEmpty() ? InputAnswer() : answers.takeFirst();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        answerDialogs();
        window = new MainWindow;

        ExternalPrograms::sudo = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-sudo");
        sudoLog = home() + QStringLiteral("/sudo.log");
        systemFolder = home() + QStringLiteral("/etc/systemd/system");
        QVERIFY(QDir().mkpath(systemFolder));
        qputenv("FAKE_SUDO_LOG", QFile::encodeName(sudoLog));
        qputenv("FAKE_SUDO_ROOT", QFile::encodeName(home()));
    }

    void cleanupTestCase()
    {
        delete window;
        InputDialogs::setAnswerer({});
        delete environment;
    }

    void init()
    {
        requests.clear();
        answers.clear();
        environment->messages.clear();
        QFile::remove(sudoLog);
        QFile::remove(stagingFile());
        QFile::remove(scratchServiceFile());
        qputenv("USER", "astro");
        qputenv("FAKE_SUDO_PASSWORD", "pass word $HOME");
    }

    void form()
    {
        OpsManager page(window);
        QCOMPARE(page.objectName(), QStringLiteral("OpsManager"));
        QVERIFY(child<QLineEdit>(&page, "kcfg_ManagerHostNameOrIP")->isReadOnly());
        QVERIFY(!child<QLineEdit>(&page, "kcfg_CustomHostNameOrIP")->isReadOnly());
        auto *launch = child<QCheckBox>(&page, "launchAtStartup");
        const QString tip = QStringLiteral(
            "If enabled, this will create a startup file for Linux (service file in systemd) or OS X (plist file in Launch Agents) that will automatically "
            "launch "
            "Telvane on system startup.  If disabled, it will delete that startup file.  For Linux, it requires an admin password to do these things, but not "
            "on OS X.  ");
        QCOMPARE(launch->toolTip(), tip);
        QCOMPARE(launch->whatsThis(), tip);
        QVERIFY(launch->isEnabled());
    }

    void defaultBoxes()
    {
        Options::setManagerPortNumberDefault(true);
        Options::setManagerPortNumber(QStringLiteral("4321"));
        Options::setLogFilePathDefault(true);
        Options::setLogFilePath(QStringLiteral("/stored/log.txt"));

        const QList<KConfigDialog *> before = window->findChildren<KConfigDialog *>();
        MainWindowTestAccess::showPreferences(*window);
        OpsManager *page = nullptr;
        const auto dialogs = window->findChildren<KConfigDialog *>();
        for (KConfigDialog *dialog : dialogs) {
            if (!before.contains(dialog)) {
                page = dialog->findChild<OpsManager *>();
            }
        }
        QVERIFY(page);
        auto *port = child<QLineEdit>(page, "kcfg_ManagerPortNumber");
        auto *portDefault = child<QCheckBox>(page, "kcfg_ManagerPortNumberDefault");
        auto *log = child<QLineEdit>(page, "kcfg_LogFilePath");
        auto *logDefault = child<QCheckBox>(page, "kcfg_LogFilePathDefault");

        QTRY_COMPARE(port->text(), QStringLiteral("8624"));
        QVERIFY(port->isReadOnly());
        QCOMPARE(log->text(), getDefaultPath(QStringLiteral("LogFilePath")));
        QVERIFY(log->isReadOnly());

        portDefault->click();
        QVERIFY(!port->isReadOnly());
        QCOMPARE(port->text(), QStringLiteral("4321"));

        // A click on either box puts the stored value back into the other field.
        port->setText(QStringLiteral("9999"));
        logDefault->click();
        QVERIFY(!log->isReadOnly());
        QCOMPARE(log->text(), QStringLiteral("/stored/log.txt"));
        QCOMPARE(port->text(), QStringLiteral("4321"));

        log->setText(QStringLiteral("/typed/log.txt"));
        portDefault->click();
        QVERIFY(port->isReadOnly());
        QCOMPARE(port->text(), QStringLiteral("8624"));
        QCOMPARE(log->text(), QStringLiteral("/stored/log.txt"));

        page->window()->close();
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
    }

    void launchAtStartupFollowsFile_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("unit file present") << true;
        QTest::newRow("unit file missing") << false;
    }

    void launchAtStartupFollowsFile()
    {
        QFETCH(bool, installed);
        if (installed) {
            QFile file(scratchServiceFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        auto *launch = child<QCheckBox>(&page, "launchAtStartup");
        launch->setChecked(!installed);
        QTRY_COMPARE(launch->isChecked(), installed);

        bool found = !installed;
        QVERIFY(QMetaObject::invokeMethod(&page, "checkLaunchAtStartup", Q_RETURN_ARG(bool, found)));
        QCOMPARE(found, installed);
    }

    void autostartEntryText_data()
    {
        QTest::addColumn<QString>("desktopFile");
        QTest::addColumn<QString>("entry");
        QTest::newRow("installed file") << "[Desktop Entry]\nType=Application\nName=Telvane\nName[de]=Telvane\nExec=telvane %U\n"
                                           "Icon=org.telvane.Telvane\nActions=Quit;\nDBusActivatable=false\n\n[Desktop Action Quit]\nName=Quit\nExec=true\n"
                                        << "[Desktop Entry]\nType=Application\nName=Telvane\nName[de]=Telvane\nExec=telvane --hidden\n"
                                           "Icon=org.telvane.Telvane\n";
        QTest::newRow("no Exec line") << "[Desktop Entry]\nType=Application\nName=Telvane\n"
                                      << "[Desktop Entry]\nType=Application\nName=Telvane\nExec=telvane --hidden\n";
    }

    void autostartEntryText()
    {
        QFETCH(QString, desktopFile);
        QFETCH(QString, entry);
        QCOMPARE(AutostartEntry::text(desktopFile), entry);
    }

    // The box writes the entry into the configuration folder and removes it again,
    // and after the page's first check it shows whether the entry is there.
    void startAtLoginWritesAndRemoves()
    {
        const QString entry = AutostartEntry::path();
        QVERIFY2(entry.startsWith(home() + QLatin1Char('/')), qPrintable(entry));
        QVERIFY(entry.endsWith(QStringLiteral("/autostart/org.telvane.Telvane.desktop")));
        QFile::remove(entry);
        OpsManager page(window);
        auto *box = child<QCheckBox>(&page, "startAtLogin");
        QTest::qWait(150);
        QVERIFY(!box->isChecked());

        box->click();
        QVERIFY(box->isChecked());
        QVERIFY(QFileInfo::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("\nExec=telvane --hidden\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nName=Telvane\n")), qPrintable(text));
        const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validate.isEmpty()) {
            QProcess check;
            check.setProcessChannelMode(QProcess::MergedChannels);
            check.start(validate, {entry});
            QVERIFY(check.waitForFinished(30000));
            const QByteArray output = check.readAll();
            QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 && !output.contains("error:"), output.constData());
        }
        QVERIFY(environment->messages.isEmpty());

        OpsManager reopened(window);
        QTRY_VERIFY(child<QCheckBox>(&reopened, "startAtLogin")->isChecked());

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(!QFileInfo::exists(entry));
    }

    void unitFileText_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("text");
        const QString home = QStringLiteral("/home/astro");
        const QString program = QStringLiteral("/usr/local/bin/telvane");
        QTest::newRow("delay 20") << 20 << home << QStringLiteral("astro") << program
                                  << QStringLiteral("[Unit]\nDescription=Telvane\nAfter=multi-user.target\n\n[Service]\nExecStartPre=/bin/sleep 20\n"
                                                    "Environment=\"DISPLAY=:0\"\nEnvironment=XAUTHORITY=/home/astro/.Xauthority\nType=idle\nUser=astro\n"
                                                    "ExecStart=/usr/local/bin/telvane\n\n[Install]\nWantedBy=multi-user.target\n");
        QTest::newRow("no delay") << 0 << home << QStringLiteral("astro") << program << expectedUnit(0, home, QStringLiteral("astro"), program);
        QTest::newRow("no user") << 100 << home << QString() << program << expectedUnit(100, home, QString(), program);
        // Markers in the values are text, not places for the delay.
        QTest::newRow("percent signs") << 5 << QStringLiteral("/home/%1%0") << QStringLiteral("a%1") << QStringLiteral("/opt/%2/telvane")
                                       << expectedUnit(5, QStringLiteral("/home/%1%0"), QStringLiteral("a%1"), QStringLiteral("/opt/%2/telvane"));
    }

    void unitFileText()
    {
        QFETCH(int, delay);
        QFETCH(QString, home);
        QFETCH(QString, user);
        QFETCH(QString, executable);
        QFETCH(QString, text);
        QCOMPARE(serviceFileText(delay, home, user, executable), text);
        QCOMPARE(text.count(QLatin1Char('\n')), 14);
    }

    void unitFileVerifies()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty()) {
            QSKIP("systemd-analyze is not installed");
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("telvane.service"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((serviceFileText(20, home(), QString(), QCoreApplication::applicationFilePath()) + QLatin1Char('\n')).toUtf8());
        file.close();

        QProcess verify;
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(analyze, {QStringLiteral("verify"), path});
        QVERIFY(verify.waitForFinished(30000));
        const QByteArray output = verify.readAll();
        QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0, output.constData());
    }

    // Without a password nothing runs; the unit stays in the home folder for the
    // manual steps.
    void registerWithoutPassword_data()
    {
        QTest::addColumn<bool>("delayConfirmed");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<bool>("passwordConfirmed");
        QTest::newRow("delay 20, password cancelled") << true << 20 << true << false;
        QTest::newRow("delay cancelled, empty password") << false << 0 << true << true;
        QTest::newRow("USER unset") << true << 20 << false << false;
    }

    void registerWithoutPassword()
    {
        QFETCH(bool, delayConfirmed);
        QFETCH(int, delay);
        QFETCH(bool, userSet);
        QFETCH(bool, passwordConfirmed);
        if (!userSet) {
            qunsetenv("USER");
        }
        answer({delayConfirmed, delayConfirmed ? delay : 55, QString()});
        answer({passwordConfirmed, 0, QString()});

        OpsManager page(window);
        QVERIFY(QMetaObject::invokeMethod(&page, "setLaunchAtStartup", Q_ARG(bool, true)));

        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].kind, InputRequest::Integer);
        QCOMPARE(requests[0].title, QStringLiteral("Get Delay for Startup"));
        QCOMPARE(requests[0].label, QStringLiteral("Your system probably needs a delay at startup for the Window Manager to load, how long would you like?:"));
        QCOMPARE(requests[0].value, 20);
        QCOMPARE(requests[0].minimum, 0);
        QCOMPARE(requests[0].maximum, 100);
        QCOMPARE(requests[0].step, 1);
        QCOMPARE(requests[1].kind, InputRequest::Text);
        QCOMPARE(requests[1].title, QStringLiteral("Get Password"));
        QCOMPARE(requests[1].label, registerLabel);
        QCOMPARE(requests[1].echoMode, QLineEdit::Password);
        QVERIFY(requests[1].text.isEmpty());

        const QString user = userSet ? QStringLiteral("astro") : QString();
        QCOMPARE(QString::fromUtf8(readFile(stagingFile())), expectedUnit(delay, home(), user, QCoreApplication::applicationFilePath()) + QLatin1Char('\n'));

        QCOMPARE(environment->messages.size(), 2);
        QCOMPARE(environment->messages[0].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[0].text, noPassword);
        QCOMPARE(environment->messages[0].buttons, QMessageBox::Ok);
        QCOMPARE(environment->messages[1].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[1].text,
                 QStringLiteral("sudo mv ") + home()
                     + QStringLiteral("/telvane.service /etc/systemd/system/telvane.service\n"
                                      "sudo chown root:root /etc/systemd/system/telvane.service\n"
                                      "sudo chmod 644 /etc/systemd/system/telvane.service\n"
                                      "sudo systemctl daemon-reload\n"
                                      "sudo systemctl enable telvane.service\n"));

        QVERIFY(!QFile::exists(sudoLog));
        QCOMPARE(child<QCheckBox>(&page, "launchAtStartup")->isChecked(), QFileInfo::exists(systemServiceFile));
    }

    void removeWithoutPassword_data()
    {
        QTest::addColumn<bool>("passwordConfirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("empty") << true;
    }

    void removeWithoutPassword()
    {
        QFETCH(bool, passwordConfirmed);
        answer({passwordConfirmed, 0, QString()});
        OpsManager page(window);
        QVERIFY(QMetaObject::invokeMethod(&page, "setLaunchAtStartup", Q_ARG(bool, false)));

        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].title, QStringLiteral("Get Password"));
        QCOMPARE(requests[0].label, removeLabel);
        QCOMPARE(requests[0].echoMode, QLineEdit::Password);

        QCOMPARE(environment->messages.size(), 2);
        QCOMPARE(environment->messages[0].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[0].text, noPassword);
        QCOMPARE(environment->messages[1].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[1].text, QStringLiteral("sudo rm /etc/systemd/system/telvane.service\nsudo systemctl daemon-reload\n"));

        QVERIFY(!QFile::exists(sudoLog));
        QCOMPARE(child<QCheckBox>(&page, "launchAtStartup")->isChecked(), QFileInfo::exists(systemServiceFile));
    }

    void registerAndRemove()
    {
        const QString password = QStringLiteral("pass word $HOME");
        DebugOutput debug;
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        auto *launch = child<QCheckBox>(&page, "launchAtStartup");

        // The file decides, not the look of the box.
        launch->setChecked(true);
        answer({true, 20, QString()});
        answer({true, 0, password});
        launch->click();

        const QString service = scratchServiceFile();
        QList<SudoCall> calls = sudoCalls(sudoLog);
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[0].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("mv"), stagingFile(), service}));
        QCOMPARE(calls[1].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("chown"), QStringLiteral("root:root"), service}));
        QCOMPARE(calls[2].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("chmod"), QStringLiteral("644"), service}));
        QCOMPARE(calls[3].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}));
        QCOMPARE(calls[4].arguments,
                 QStringList({QStringLiteral("-S"), QStringLiteral("systemctl"), QStringLiteral("enable"), QStringLiteral("telvane.service")}));
        const QByteArray expectedFile
            = (expectedUnit(20, home(), QStringLiteral("astro"), QCoreApplication::applicationFilePath()) + QLatin1Char('\n')).toUtf8();
        // What the move found on disk, not only what is there once all is done.
        QCOMPARE(readFile(sudoLog + QStringLiteral(".moved")), expectedFile);
        QCOMPARE(readFile(service), expectedFile);
        const auto ownerGroupOther = QFile::Permissions(0x7077);
        QCOMPARE(QFile::permissions(service) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(!QFile::exists(stagingFile()));
        QVERIFY(launch->isChecked());

        QFile::remove(sudoLog);
        answer({true, 0, password});
        launch->setChecked(false);
        launch->click();

        const QList<SudoCall> removal = sudoCalls(sudoLog);
        QCOMPARE(removal.size(), 2);
        QCOMPARE(removal[0].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("rm"), service}));
        QCOMPARE(removal[1].arguments, QStringList({QStringLiteral("-S"), QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}));
        QVERIFY(!QFile::exists(service));
        QVERIFY(!launch->isChecked());
        QVERIFY(environment->messages.isEmpty());

        // The password travels on standard input only.
        calls += removal;
        for (const SudoCall &call : std::as_const(calls)) {
            QCOMPARE(call.input, password);
            QVERIFY(call.lineFeed);
            for (const QString &argument : call.arguments) {
                QVERIFY(!argument.contains(QLatin1String("pass word")));
            }
        }
        for (const QString &message : std::as_const(debug.messages)) {
            QVERIFY2(!message.contains(QLatin1String("pass word")), qPrintable(message));
        }
        QVERIFY(!MainWindowTestAccess::ui(*window)->webManagerLog->toPlainText().contains(QLatin1String("pass word")));
    }

    // sudo asks again after a wrong password; with its input closed it gives up at once.
    void wrongPasswordFailsAtOnce()
    {
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        answer({true, 20, QString()});
        answer({true, 0, QStringLiteral("wrong")});
        QElapsedTimer clock;
        clock.start();
        child<QCheckBox>(&page, "launchAtStartup")->click();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        QCOMPARE(sudoCalls(sudoLog).size(), 5);
        QVERIFY(!QFile::exists(scratchServiceFile()));
        QVERIFY(QFile::exists(stagingFile()));
        QVERIFY(!child<QCheckBox>(&page, "launchAtStartup")->isChecked());
        QVERIFY(environment->messages.isEmpty());
    }

    // The real dialogs: the password is typed masked, the delay is a bounded integer.
    void realInputDialogs()
    {
        InputDialogs::setAnswerer({});
        auto whenShown = [](std::function<void(QInputDialog *)> act) {
            auto *timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
                if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                    timer->deleteLater();
                    timer->stop();
                    act(dialog);
                }
            });
            timer->start();
        };

        QLineEdit::EchoMode echo = QLineEdit::Normal;
        whenShown([&echo](QInputDialog *dialog) {
            echo = dialog->textEchoMode();
            dialog->setTextValue(QStringLiteral("typed"));
            dialog->accept();
        });
        bool ok = false;
        QCOMPARE(InputDialogs::getText(QStringLiteral("Get Password"), registerLabel, QLineEdit::Password, QString(), &ok), QStringLiteral("typed"));
        QVERIFY(ok);
        QCOMPARE(echo, QLineEdit::Password);

        QList<int> bounds;
        whenShown([&bounds](QInputDialog *dialog) {
            bounds = {dialog->intValue(), dialog->intMinimum(), dialog->intMaximum(), dialog->intStep()};
            dialog->reject();
        });
        InputDialogs::getInt(QStringLiteral("Get Delay for Startup"), QStringLiteral("delay"), 20, 0, 100, 1, &ok);
        QVERIFY(!ok);
        QCOMPARE(bounds, QList<int>({20, 0, 100, 1}));

        answerDialogs();
    }
};

QTEST_MAIN(OpsManagerTest)
#include "opsmanagertest.moc"
