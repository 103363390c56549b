// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "opsmanager.h"
#include "autostartentry.h"
#include "childprocesses.h"
#include "defaultpaths.h"
#include "inputdialogs.h"
#include "installprogressdialog.h"
#include "launchatstartup.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"

#include <KConfigDialog>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace
{
// The real path on the machine. The tests only look whether it exists, for pages that were not
// pointed at the scratch file.
const QString systemServiceFile = QStringLiteral("/etc/systemd/system/telvane.service");

// The labels are compared character by character, including the blank before the line break.
const QString registerLabel = QStringLiteral("To create the service file and enable the service, we need to use sudo. \nYour admin password please:");
const QString removeLabel = QStringLiteral("To delete the service file and stop the service, we need to use sudo. \nYour admin password please:");
const QString noPassword = QStringLiteral(
    "Since we cannot get your sudo password, we can't complete your request.  You can try clicking the button again and entering your password, or manually "
    "do it using the following steps in a Terminal.");

// The unit file, line by line.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The whole content is returned at once. A file that cannot be opened gives an empty array,
    // just like an empty file, so tests that care about the difference use QFile::exists().
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One call of the fake sudo: its arguments and environment, how often it asked the
// askpass helper, how many passwords it tried (each a failed or a good login), the
// first of them, and the program it ran.
struct SudoCall
{
    QStringList arguments;
    QStringList environment;
    // True until the log says "asked=no", because the log mentions only the case in which no
    // password was wanted.
    bool asked = true;
    int asks = 0;
    int tries = 0;
    QString password;
    QString ran;
};

// Turns the fake's log into one record per call. The lines "call", "arg=-k", "ask" and "try" give
// one record with the argument -k, one ask and one try. A missing log gives an empty list.
QList<SudoCall> sudoCalls(const QString &log)
{
    QList<SudoCall> calls;
    const QStringList lines = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // This line opens a record, and the lines after it go to the newest one. It has to come
        // first in the log, as last() must not be called on an empty list.
        if (line == QLatin1String("call")) {
            calls.append(SudoCall());
        } else if (line.startsWith(QLatin1String("arg="))) {
            // The number given to mid() is the length of the prefix, here the four characters of
            // "arg=". The rest of the line is kept as it is, even if it contains further equals
            // signs.
            calls.last().arguments.append(line.mid(4));
        } else if (line.startsWith(QLatin1String("env="))) {
            calls.last().environment.append(line.mid(4));
        } else if (line == QLatin1String("asked=no")) {
            calls.last().asked = false;
        } else if (line == QLatin1String("ask")) {
            ++calls.last().asks;
        } else if (line == QLatin1String("try")) {
            ++calls.last().tries;
        } else if (line.startsWith(QLatin1String("password="))) {
            calls.last().password = line.mid(9);
        } else if (line.startsWith(QLatin1String("ran="))) {
            calls.last().ran = line.mid(4);
        }
    }
    return calls;
}

// Everything written to the debug output meanwhile, whatever the logging rules say.
class DebugOutput
{
public:
    // Qt takes plain function pointers for the handler and the filter, so the lambdas cannot
    // capture anything and reach the object through the static pointer. For that reason there can
    // be only one such object at a time.
    DebugOutput()
    {
        self = this;
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            self->messages.append(message);
            // Passing the message on keeps it in the normal test output.
            self->previousHandler(type, context, message);
        });
        // The filter is applied to the existing categories and to those created later. It switches
        // on debug and info messages, so that a rule that silences them cannot hide a leaked
        // password from the test.
        previousFilter = QLoggingCategory::installFilter([](QLoggingCategory *category) {
            category->setEnabled(QtDebugMsg, true);
            category->setEnabled(QtInfoMsg, true);
        });
    }
    ~DebugOutput()
    {
        // The pointer is cleared last, because the handler uses it until the previous one is back
        // in place.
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

// Tests the page that makes the program start with the system or at login. The sudo of the program
// is replaced by a generated wrapper around a fake, root's folders by folders below the temporary
// home, and the input dialogs by a queue of answers. A test queues its answers, clicks a box,
// waits for the progress window to go and then compares the fake's log, the files and the
// messages. The replaced settings are static, so init() and cleanupTestCase() put them back.
class OpsManagerTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    MainWindow *window = nullptr;
    // Every dialog request is recorded here in order, while the replies are taken from the front
    // of the list below.
    QList<InputRequest> requests;
    QList<InputAnswer> answers;
    // The fake writes this log when it runs, so a missing file shows that sudo was not called.
    QString sudoLog;
    // Stands in for /etc/systemd/system, so that the unit file can really be written and removed.
    QString systemFolder;
    // The stand-ins for root's folders, what their chown and systemctl were asked to
    // do, and a folder of programs that root must never run.
    QString rootPrograms;
    // Holds the recording chown and systemctl, while the folder above holds working copies of the
    // small programs.
    QString rootAdminPrograms;
    QString rootCommandsLog;
    QString evilFolder;
    QString evilRan;
    // The tests change PATH and the list of search folders for the whole process. These copies let
    // them be restored.
    QByteArray originalPath;
    QStringList originalSearchFolders;
    // What the fake sudo is told, through the wrapper that the program runs as sudo:
    // the program gives sudo an environment of its own, with none of these.
    QMap<QByteArray, QByteArray> fakeSudo;

    template<typename T>
    static T *child(QObject *page, const char *name)
    {
        // Searches the whole tree below the page. The result is null when no widget has this type
        // and name.
        return page->findChild<T *>(QLatin1String(name));
    }

    QString home() const
    {
        return environment->home.path();
    }

    QString stagingFile() const
    {
        // Nothing may be written here. The registration test puts a link at this place to notice
        // it if something is.
        return home() + QStringLiteral("/telvane.service");
    }

    QString scratchServiceFile() const
    {
        return systemFolder + QStringLiteral("/telvane.service");
    }

    // What the home folder holds, but for the fake sudo's record and the stand-in for
    // the system's folder.
    QStringList homeEntries() const
    {
        QStringList entries;
        // QDir::System also lists sockets and links that lead nowhere, so a leftover of that kind
        // is noticed too.
        QDirIterator it(home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = QDir(home()).relativeFilePath(it.next());
            // The log and everything below etc change as part of the test, so they are left out by
            // the start of their relative path.
            if (!entry.startsWith(QLatin1String("sudo.log")) && !entry.startsWith(QLatin1String("etc"))) {
                entries << entry;
            }
        }
        // The order of a directory listing is not fixed, and two lists can be compared only when
        // both are sorted.
        entries.sort();
        return entries;
    }

    // The manual steps for registering, with the unit to paste.
    static QString manualRegistration(const QString &unit)
    {
        // The quotes around the end marker keep the shell from expanding anything in the pasted
        // unit. The unit has to end with a line break, or the marker would not stand on a line of
        // its own.
        return QStringLiteral("sudo tee /etc/systemd/system/telvane.service > /dev/null << 'TELVANE_UNIT_END'\n") + unit
            + QStringLiteral("TELVANE_UNIT_END\n"
                             "sudo chmod 644 /etc/systemd/system/telvane.service\n"
                             "sudo chown root:root /etc/systemd/system/telvane.service\n"
                             "sudo systemctl daemon-reload\n"
                             "sudo systemctl enable telvane.service\n");
    }

    // A step of the procedure: the program by its path in root's folders.
    static QStringList sudo(const QString &folder, const QStringList &command)
    {
        // The first word of the command becomes a full path and the rest follows unchanged: folder
        // /r with chmod, 644, f gives -k, -A, --, /r/chmod, 644, f. The option -k ignores a
        // remembered login, -A asks through the helper program, and -- ends sudo's options. The
        // program is therefore at index 3, which registerAndRemove() relies on.
        return QStringList{QStringLiteral("-k"), QStringLiteral("-A"), QStringLiteral("--"), folder + QLatin1Char('/') + command.first()} + command.mid(1);
    }

    // The password alone, before any step.
    QList<QStringList> passwordCheck() const
    {
        // The command true changes nothing, so a wrong password is found out before the first step
        // that does.
        return {sudo(rootPrograms, {QStringLiteral("true")})};
    }

    void writeFakeSudo()
    {
        QFile wrapper(home() + QStringLiteral("/etc/sudo"));
        // Opening for writing empties the file, so a test can change fakeSudo and call this again
        // to replace the wrapper.
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write("#!/bin/sh\n");
        for (auto it = fakeSudo.cbegin(); it != fakeSudo.cend(); ++it) {
            // The single quotes keep the shell from expanding a value such as "pass word $HOME". A
            // value must not contain a single quote itself.
            wrapper.write("export " + it.key() + "='" + it.value() + "'\n");
        }
        // With exec the fake takes the place of the shell and keeps its process number, and "$@"
        // hands on the arguments without splitting them at blanks.
        wrapper.write("exec '" AUTOTESTS_SOURCE_DIR "/fakes/fake-sudo' \"$@\"\n");
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    static void writeScript(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + text);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::ExeOther));
    }

    // Reduces the calls to their arguments, so that one comparison covers their number, their
    // order and their content.
    static QList<QStringList> arguments(const QList<SudoCall> &calls)
    {
        QList<QStringList> list;
        for (const SudoCall &call : calls) {
            list.append(call.arguments);
        }
        return list;
    }

    void answer(const InputAnswer &reply)
    {
        // Answers must be queued in the order in which the dialogs appear: the delay and then the
        // password when registering, the password alone when removing.
        answers.append(reply);
    }

    void answerDialogs()
    {
        InputDialogs::setAnswerer([this](const InputRequest &request) {
            requests.append(request);
            // A dialog without a prepared answer gets a default one, because takeFirst() must not
            // be called on an empty list. The number of requests then shows that there was one
            // dialog too many.
            return answers.isEmpty() ? InputAnswer() : answers.takeFirst();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        // The answerer is in place before the window is built, so no real dialog can block the
        // run.
        answerDialogs();
        window = new MainWindow;

        // Only the path is set here. The wrapper itself is written by init() before each test,
        // into the etc folder that is created below.
        ExternalPrograms::sudo = home() + QStringLiteral("/etc/sudo");
        sudoLog = home() + QStringLiteral("/sudo.log");
        systemFolder = home() + QStringLiteral("/etc/systemd/system");
        QVERIFY(QDir().mkpath(systemFolder));
        // A step that hangs fails the test in seconds, not in minutes.
        LaunchAtStartup::stepTimeout = std::chrono::seconds(20);
        // In a test the running program is the test itself, so the helper has to be named as the
        // built program.
        LaunchAtStartup::askpassProgram = QStringLiteral(TELVANE_EXECUTABLE);

        // Root's folders, as only their owner may change them: copies of the system's
        // own small programs, and recorders for the ones that must never run here.
        rootPrograms = home() + QStringLiteral("/etc/usr/bin");
        rootAdminPrograms = home() + QStringLiteral("/etc/usr/sbin");
        rootCommandsLog = home() + QStringLiteral("/etc/root-commands.log");
        const auto onlyOwnerWrites
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // Each level is set explicitly, beginning at etc, because the permissions that mkpath()
        // gives depend on the user's umask, which may let the group write.
        for (const QString &folder : QStringList{home() + QStringLiteral("/etc"), home() + QStringLiteral("/etc/usr"), rootPrograms, rootAdminPrograms}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, onlyOwnerWrites));
        }
        for (const char *name : {"tee", "chmod", "rm", "true"}) {
            const QString system = QStandardPaths::findExecutable(QLatin1String(name), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
            QVERIFY2(!system.isEmpty(), name);
            // A copy belongs to the user who runs the test, while a link would lead to a file of
            // root. It has to match the owner that is set further down.
            QVERIFY(QFile::copy(system, rootPrograms + QLatin1Char('/') + QLatin1String(name)));
            QVERIFY(QFile::setPermissions(rootPrograms + QLatin1Char('/') + QLatin1String(name), onlyOwnerWrites));
        }
        for (const char *name : {"chown", "systemctl"}) {
            // The shell cuts everything up to the last slash from the script's own path, so a call
            // of chown with root:root and a file is logged as "chown root:root" and the file's
            // path.
            writeScript(rootAdminPrograms + QLatin1Char('/') + QLatin1String(name), "echo \"${0##*/} $*\" >> '" + QFile::encodeName(rootCommandsLog) + "'\n");
        }
        originalSearchFolders = PrivilegedCommands::searchFolders;
        PrivilegedCommands::searchFolders = {rootPrograms, rootAdminPrograms};
        // A normal user cannot create files that belong to root, so the check of ownership is told
        // to expect the user of the test.
        PrivilegedCommands::owner = ::getuid();

        // What a sudoers without secure_path would run as root for a bare "tee": the
        // first one on the PATH that the settings gave the program.
        evilFolder = home() + QStringLiteral("/etc/evil");
        evilRan = home() + QStringLiteral("/etc/evil-ran");
        QVERIFY(QDir().mkpath(evilFolder));
        for (const char *name : {"tee", "true", "chmod", "systemctl"}) {
            // The script logs the path by which it was called and then reads its input to the end,
            // so that the process writing to it does not fail on a closed pipe.
            writeScript(evilFolder + QLatin1Char('/') + QLatin1String(name), "echo \"$0\" >> '" + QFile::encodeName(evilRan) + "'\ncat > /dev/null\n");
        }
        originalPath = qgetenv("PATH");
    }

    void cleanupTestCase()
    {
        // These are static settings of the program and not part of the window or the environment,
        // so nothing else would put them back.
        PrivilegedCommands::searchFolders = originalSearchFolders;
        PrivilegedCommands::owner = 0;
        LaunchAtStartup::askpassProgram.clear();
        qputenv("PATH", originalPath);
        delete window;
        // The answerer refers to this object. It stays until the window is gone, in case the
        // window still asks for something.
        InputDialogs::setAnswerer({});
        delete environment;
    }

    void init()
    {
        requests.clear();
        answers.clear();
        environment->messages.clear();
        QFile::remove(sudoLog);
        // In the registration test this is a link. QFile::remove() deletes the link itself and not
        // the file it leads to.
        QFile::remove(stagingFile());
        QFile::remove(scratchServiceFile());
        QFile::remove(rootCommandsLog);
        QFile::remove(evilRan);
        // A made-up name, so that a unit built from USER instead of the password database would
        // differ from the expected one.
        qputenv("USER", "astro");
        qputenv("PATH", originalPath);
        // Each test starts from the same settings, whatever the previous one inserted or removed.
        // The password contains a blank and a dollar sign, so it would arrive changed if a shell
        // split or expanded it on its way.
        fakeSudo = {
            {"FAKE_SUDO_LOG", QFile::encodeName(sudoLog)},
            {"FAKE_SUDO_ROOT", QFile::encodeName(home())},
            {"FAKE_SUDO_PASSWORD", "pass word $HOME"},
            {"FAKE_SUDO_SECURE_PATH", QFile::encodeName(rootPrograms + QLatin1Char(':') + rootAdminPrograms)},
        };
        // The wrapper contains the values themselves, so it has to be written after the map has
        // been filled.
        writeFakeSudo();
        // unknownUserIsRefused() replaces this function, and the later tests need the real lookup
        // again.
        LaunchAtStartup::userName = currentUserName;
    }

    void form()
    {
        // A page made directly, without a settings dialog around it, is enough to look at its
        // widgets.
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

        // The window may already hold settings dialogs. Comparing the list before and after finds
        // the one that has just been opened.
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

        // The defaults are applied a moment after the dialog has loaded the stored values, so the
        // first check is repeated until 8624 appears. The log field is then expected to be ready
        // as well.
        QTRY_COMPARE(port->text(), QStringLiteral("8624"));
        QVERIFY(port->isReadOnly());
        QCOMPARE(log->text(), getDefaultPath(QStringLiteral("LogFilePath")));
        QVERIFY(log->isReadOnly());

        portDefault->click();
        QVERIFY(!port->isReadOnly());
        QCOMPARE(port->text(), QStringLiteral("4321"));

        // A click on either box puts the stored value back into the other field.
        port->setText(QStringLiteral("9999"));
        // This unlocks the log field and at the same time replaces the unapplied 9999 by the
        // stored 4321.
        logDefault->click();
        QVERIFY(!log->isReadOnly());
        QCOMPARE(log->text(), QStringLiteral("/stored/log.txt"));
        QCOMPARE(port->text(), QStringLiteral("4321"));

        log->setText(QStringLiteral("/typed/log.txt"));
        // The same the other way round: the port goes back to its default, and the typed log path
        // is lost.
        portDefault->click();
        QVERIFY(port->isReadOnly());
        QCOMPARE(port->text(), QStringLiteral("8624"));
        QCOMPARE(log->text(), QStringLiteral("/stored/log.txt"));

        page->window()->close();
        // The store outlives this test. A port without a server replaces 4321, so that later tests
        // do not try to reach something there.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
    }

    void portField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("port") << QStringLiteral("8624") << QStringLiteral("8624");
        QTest::newRow("highest") << QStringLiteral("65535") << QStringLiteral("65535");
        // The keys arrive one by one. After 6553 another 6 would make 65536, which is above the
        // limit, so that key is refused and 6553 remains.
        QTest::newRow("above the highest") << QStringLiteral("65536") << QStringLiteral("6553");
        QTest::newRow("six digits") << QStringLiteral("123456") << QStringLiteral("12345");
        // A lone zero is refused at once and leaves the field empty, which is not an acceptable
        // value.
        QTest::newRow("zero") << QStringLiteral("0") << QString();
        QTest::newRow("sign and blank") << QStringLiteral("- +80") << QStringLiteral("80");
        QTest::newRow("a path after it") << QStringLiteral("9999/api/server/stop?x=") << QStringLiteral("9999");
    }

    // The field takes a port from 1 to 65535 and nothing else.
    void portField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        OpsManager page(window);
        auto *port = child<QLineEdit>(&page, "kcfg_ManagerPortNumber");
        // The click unlocks the field. Keys sent to a read-only field would change nothing.
        child<QCheckBox>(&page, "kcfg_ManagerPortNumberDefault")->click();
        QVERIFY(!port->isReadOnly());
        port->clear();
        // Real key events are needed because they pass through the field's validator, which
        // setText() does not consult.
        QTest::keyClicks(port, typed);
        QCOMPARE(port->text(), shown);
        QCOMPARE(port->hasAcceptableInput(), !shown.isEmpty());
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
            // Opening the file for writing creates it empty. Its existence is what counts, not its
            // content.
            QFile file(scratchServiceFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        auto *launch = child<QCheckBox>(&page, "launchAtStartup");
        // The box is first set to the wrong state, so the page has to correct it by its own check.
        // setChecked() does not emit clicked(), so this is not taken for a user's request.
        launch->setChecked(!installed);
        QTRY_COMPARE(launch->isChecked(), installed);

        // Starts with the wrong answer, so a call that returns nothing cannot pass the comparison.
        bool found = !installed;
        QVERIFY(QMetaObject::invokeMethod(&page, "checkLaunchAtStartup", Q_RETURN_ARG(bool, found)));
        QCOMPARE(found, installed);
    }

    void autostartEntryText_data()
    {
        QTest::addColumn<QString>("desktopFile");
        QTest::addColumn<QString>("entry");
        // The Exec line is replaced, the lines for actions and D-Bus activation are dropped, and
        // so is the group that describes the action, whose own Exec line must not be mistaken for
        // the program's. The translated name stays.
        QTest::newRow("installed file") << "[Desktop Entry]\nType=Application\nName=Telvane\nName[de]=Telvane\nExec=telvane %U\n"
                                           "Icon=org.telvane.Telvane\nActions=Quit;\nDBusActivatable=false\n\n[Desktop Action Quit]\nName=Quit\nExec=true\n"
                                        << "[Desktop Entry]\nType=Application\nName=Telvane\nName[de]=Telvane\nExec=telvane --hidden\n"
                                           "Icon=org.telvane.Telvane\n";
        // Without an Exec line to replace, one is added at the end of the entry.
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
        // This has to be checked before the file is removed and written, because a path outside
        // the temporary home would be the user's own autostart entry.
        QVERIFY2(entry.startsWith(home() + QLatin1Char('/')), qPrintable(entry));
        QVERIFY(entry.endsWith(QStringLiteral("/autostart/org.telvane.Telvane.desktop")));
        QFile::remove(entry);
        OpsManager page(window);
        auto *box = child<QCheckBox>(&page, "startAtLogin");
        // Waits past the page's first look at the file. Otherwise that look could still change the
        // box after the click below.
        QTest::qWait(150);
        QVERIFY(!box->isChecked());

        box->click();
        QVERIFY(box->isChecked());
        QVERIFY(QFileInfo::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The line breaks on both sides make sure that this is a complete line and not part of a
        // longer one.
        QVERIFY2(text.contains(QStringLiteral("\nExec=telvane --hidden\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nName=Telvane\n")), qPrintable(text));
        // Run from the build folder: the packaged desktop file, word for word.
        QFile packaged(QStringLiteral(AUTOTESTS_SOURCE_DIR "/../packaging/org.telvane.Telvane.desktop"));
        QVERIFY(packaged.open(QIODevice::ReadOnly));
        QCOMPARE(text, AutostartEntry::text(QString::fromUtf8(packaged.readAll())));
        // The validator is optional. Where it is installed the entry is also checked by an
        // independent program.
        const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validate.isEmpty()) {
            QProcess check;
            // Puts the error output into the same stream, so that readAll() returns both.
            check.setProcessChannelMode(QProcess::MergedChannels);
            check.start(validate, {entry});
            QVERIFY(check.waitForFinished(30000));
            const QByteArray output = check.readAll();
            QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 && !output.contains("error:"), output.constData());
        }
        QVERIFY(environment->messages.isEmpty());

        // A second page has not seen the click, so its box can only be right if it looked at the
        // file.
        OpsManager reopened(window);
        QTRY_VERIFY(child<QCheckBox>(&reopened, "startAtLogin")->isChecked());

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(!QFileInfo::exists(entry));
        // The skip comes last, because QSKIP ends the function and the checks above should run on
        // every machine.
        if (validate.isEmpty()) {
            QSKIP("desktop-file-validate not found: the entry's text was not validated");
        }
    }

    // Without a password nothing runs; the manual steps carry the unit to paste.
    void registerWithoutPassword_data()
    {
        // The delay column is the number expected in the unit, not the one answered. Cancelling
        // the first dialog does not stop the registration but gives a delay of 0, and an empty
        // password counts as none even when it was confirmed.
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
        // A cancelled dialog still carries 55, which must not turn up in the unit.
        answer({delayConfirmed, delayConfirmed ? delay : 55, QString()});
        answer({passwordConfirmed, 0, QString()});
        const QStringList before = homeEntries();

        OpsManager page(window);
        // The slot is called directly with the wanted state, so the test does not depend on
        // whether the real machine has a unit file.
        QVERIFY(QMetaObject::invokeMethod(&page, "setLaunchAtStartup", Q_ARG(bool, true)));

        // The delay comes first and the password second. The queue of answers above relies on that
        // order.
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

        // The account from the password database, whatever USER says.
        QVERIFY(!currentUserName().isEmpty());
        // The unit ends with a line break, which manualRegistration() needs before its end marker.
        const QString unit = serviceFileText(delay, home(), currentUserName(), QCoreApplication::applicationFilePath()) + QLatin1Char('\n');
        QCOMPARE(environment->messages.size(), 2);
        QCOMPARE(environment->messages[0].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[0].text, noPassword);
        QCOMPARE(environment->messages[0].buttons, QMessageBox::Ok);
        QCOMPARE(environment->messages[1].title, QStringLiteral("message"));
        QCOMPARE(environment->messages[1].text, manualRegistration(unit));

        // The attempt must leave no file behind in the home folder, and without a log sudo was not
        // started either.
        QCOMPARE(homeEntries(), before);
        QVERIFY(!QFile::exists(sudoLog));
        QCOMPARE(child<QCheckBox>(&page, "launchAtStartup")->isChecked(), QFileInfo::exists(systemServiceFile));
    }

    void unknownUserIsRefused()
    {
        // Imitates an account that is not in the user database. init() puts the real lookup back
        // before the next test.
        LaunchAtStartup::userName = [] {
            return QString();
        };
        OpsManager page(window);
        QVERIFY(QMetaObject::invokeMethod(&page, "setLaunchAtStartup", Q_ARG(bool, true)));
        // The refusal comes before the first dialog, so the user is not asked for a password that
        // cannot be used.
        QVERIFY(requests.isEmpty());
        QCOMPARE(environment->messages.size(), 1);
        QCOMPARE(environment->messages[0].text,
                 QStringLiteral("Your user account cannot be found in the user database, so the program cannot be set up to start with the system."));
        QVERIFY(!QFile::exists(sudoLog));
    }

    // sudo reads the password as one line: one with a line break, a carriage return
    // or a NUL is refused in the dialog with a message and asked for again.
    void passwordSudoCannotTakeIsAskedAgain_data()
    {
        // The typed column is the first password entered. The retyped column tells whether the
        // second dialog gets the right one or is cancelled.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("retyped");
        QTest::newRow("line feed, then cancelled") << QStringLiteral("pass word $HOME\nExecStart=/bin/sh") << false;
        QTest::newRow("carriage return, then the password") << QStringLiteral("pass word $HOME\r") << true;
        QTest::newRow("NUL, then the password") << QString(QStringLiteral("pass word $HOME") + QChar(0)) << true;
    }

    void passwordSudoCannotTakeIsAskedAgain()
    {
        QFETCH(QString, typed);
        QFETCH(bool, retyped);
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        // Three answers for three dialogs: the delay, the password that is refused, and the second
        // attempt.
        answer({true, 20, QString()});
        answer({true, 0, typed});
        answer({retyped, 0, retyped ? QStringLiteral("pass word $HOME") : QString()});
        child<QCheckBox>(&page, "launchAtStartup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<InstallProgressDialog *>(), 30000);

        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[2].title, QStringLiteral("Get Password"));
        QCOMPARE(requests[2].label, registerLabel);
        QCOMPARE(requests[2].echoMode, QLineEdit::Password);
        // With a good second password there are the warning and the report of success. Without one
        // there are the warning, the explanation and the manual steps.
        QCOMPARE(environment->messages.size(), retyped ? 2 : 3);
        QCOMPARE(environment->messages[0].icon, QMessageBox::Warning);
        QCOMPARE(environment->messages[0].text,
                 QStringLiteral("The password contains a line break, a carriage return or a NUL character, which sudo cannot take. Please type it again."));
        if (!retyped) {
            QCOMPARE(environment->messages[1].text, noPassword);
            QVERIFY(!QFile::exists(sudoLog));
            return;
        }
        QCOMPARE(environment->messages[1].text, QStringLiteral("Telvane is now started with the system."));
        const QList<SudoCall> calls = sudoCalls(sudoLog);
        // One call checks the password alone, and five carry out the registration: tee, chmod,
        // chown and systemctl twice.
        QCOMPARE(calls.size(), 6);
        for (const SudoCall &call : calls) {
            QCOMPARE(call.password, QStringLiteral("pass word $HOME"));
            QCOMPARE(call.tries, 1);
        }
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

        // Removing needs no delay, so the password is the only question.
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

    // Whatever sudo's rules, the password reaches sudo only from the askpass helper,
    // once per command that asks for it, and root runs the programs of root's folders.
    void registerAndRemove_data()
    {
        // Names the variable of the fake that a row changes. An empty value takes the variable out
        // of the wrapper instead of setting it to nothing.
        QTest::addColumn<QByteArray>("sudoSetting");
        QTest::addColumn<QByteArray>("value");
        // The program that sudo runs without a password: none, one, or "*" for all.
        QTest::addColumn<QString>("notAskedFor");
        QTest::newRow("password asked") << QByteArray() << QByteArray() << QString();
        // Without -k the login would be taken as remembered.
        QTest::newRow("login remembered") << QByteArrayLiteral("FAKE_SUDO_REMEMBERS") << QByteArrayLiteral("yes") << QString();
        // Pi OS's rule: a password sent anyway would reach the command.
        QTest::newRow("no password needed") << QByteArrayLiteral("FAKE_SUDO_NOPASSWD") << QByteArrayLiteral("yes") << QStringLiteral("*");
        // Asked for true, not for tee: a password sent anyway would go into the unit.
        QTest::newRow("no password for tee") << QByteArrayLiteral("FAKE_SUDO_NOPASSWD_FOR") << QByteArrayLiteral("tee") << QStringLiteral("tee");
        // sudo would look a bare name up on the PATH it is given, where the user's
        // own folders come first.
        QTest::newRow("no secure_path") << QByteArrayLiteral("FAKE_SUDO_SECURE_PATH") << QByteArray() << QString();
    }

    void registerAndRemove()
    {
        QFETCH(QByteArray, sudoSetting);
        QFETCH(QByteArray, value);
        QFETCH(QString, notAskedFor);
        if (!sudoSetting.isEmpty()) {
            // Both branches are cast to void because remove() and insert() return different types,
            // which the conditional operator could not combine.
            value.isEmpty() ? void(fakeSudo.remove(sudoSetting)) : void(fakeSudo.insert(sudoSetting, value));
            writeFakeSudo();
        }
        // The settings put their folders first on the program's PATH.
        qputenv("PATH", QByteArray(QFile::encodeName(evilFolder) + ':' + originalPath));
        // A link where the unit was once staged must lead root nowhere.
        const QString secret = home() + QStringLiteral("/only-mine");
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("private\n");
        }
        // Only the owner may read this file. A chmod 644 that followed the link would therefore
        // show up in its permissions.
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(secret, stagingFile()));
        // Taken after the secret and the link have been made, so the later comparison also proves
        // that both are still there.
        const QStringList before = homeEntries();

        const QString password = QStringLiteral("pass word $HOME");
        // Listens from before the page is built until the end of the test, so output from its
        // constructor is covered too.
        DebugOutput debug;
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        auto *launch = child<QCheckBox>(&page, "launchAtStartup");

        // The file decides, not the look of the box.
        launch->setChecked(true);
        answer({true, 20, QString()});
        answer({true, 0, password});
        launch->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<InstallProgressDialog *>(), 30000);

        // Not one of the user's programs ran as root.
        QVERIFY2(!QFile::exists(evilRan), readFile(evilRan).constData());
        const QString service = scratchServiceFile();
        QList<SudoCall> calls = sudoCalls(sudoLog);
        const QList<QStringList> registration{
            sudo(rootPrograms, {QStringLiteral("tee"), service}),
            sudo(rootPrograms, {QStringLiteral("chmod"), QStringLiteral("644"), service}),
            sudo(rootAdminPrograms, {QStringLiteral("chown"), QStringLiteral("root:root"), service}),
            sudo(rootAdminPrograms, {QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}),
            sudo(rootAdminPrograms, {QStringLiteral("systemctl"), QStringLiteral("enable"), QStringLiteral("telvane.service")})};
        // The order matters as well: the password is checked before the first step that changes
        // something, and systemd reloads before it is told to enable the unit.
        QCOMPARE(arguments(calls), passwordCheck() + registration);
        // The unit, and nothing else: no password line before it.
        const QByteArray expectedFile = (serviceFileText(20, home(), currentUserName(), QCoreApplication::applicationFilePath()) + QLatin1Char('\n')).toUtf8();
        // A byte-for-byte comparison. A password that sudo left unread in the input of tee would
        // appear as an additional line.
        QCOMPARE(readFile(service), expectedFile);
        QCOMPARE(readFile(rootCommandsLog),
                 QByteArray("chown root:root " + QFile::encodeName(service) + "\nsystemctl daemon-reload\nsystemctl enable telvane.service\n"));
        // Selects the bits for owner, group and others and leaves out Qt's bits for the current
        // user, 0x0700. A mode of 644 gives 0x6044: read and write for the owner, read for the
        // group and read for others.
        const auto ownerGroupOther = QFile::Permissions(0x7077);
        QCOMPARE(QFile::permissions(service) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(launch->isChecked());
        QCOMPARE(environment->messages.size(), 1);
        QCOMPARE(environment->messages[0].text, QStringLiteral("Telvane is now started with the system."));

        // Nothing was staged, and the link and what it leads to are as they were.
        QCOMPARE(homeEntries(), before);
        QVERIFY(QFileInfo(stagingFile()).isSymLink());
        QCOMPARE(readFile(secret), QByteArray("private\n"));
        QCOMPARE(QFile::permissions(secret) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);

        // The log is removed so that the calls read below belong to the removal alone.
        QFile::remove(sudoLog);
        environment->messages.clear();
        answer({true, 0, password});
        // Again the box is set against the file: the click checks it, but the unit exists and so
        // it is removed.
        launch->setChecked(false);
        launch->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<InstallProgressDialog *>(), 30000);

        const QList<SudoCall> removal = sudoCalls(sudoLog);
        const QList<QStringList> removalCommands{sudo(rootPrograms, {QStringLiteral("rm"), service}),
                                                 sudo(rootAdminPrograms, {QStringLiteral("systemctl"), QStringLiteral("daemon-reload")})};
        QCOMPARE(arguments(removal), passwordCheck() + removalCommands);
        QVERIFY(!QFile::exists(evilRan));
        QVERIFY(!QFile::exists(service));
        QVERIFY(!launch->isChecked());
        QCOMPARE(environment->messages.size(), 1);
        QCOMPARE(environment->messages[0].text, QStringLiteral("Telvane is no longer started with the system."));

        // Each call that asks gets the password once from the helper; sudo gets an
        // environment of its own and runs the program it was given by its path.
        calls += removal;
        // Registration and removal are checked together, including the two calls that only test
        // the password.
        for (const SudoCall &call : std::as_const(calls)) {
            const QString program = call.arguments.at(3);
            // The value "*" means that no call asks, and "tee" exempts the program of that name.
            // An empty value exempts nothing, because no program has an empty name.
            const bool asked = notAskedFor != QLatin1String("*") && QFileInfo(program).fileName() != notAskedFor;
            QCOMPARE(call.asked, asked);
            // One ask and one try show that the password went in once and was right. A call that
            // does not ask must not receive it at all.
            QCOMPARE(call.asks, asked ? 1 : 0);
            QCOMPARE(call.tries, asked ? 1 : 0);
            QCOMPARE(call.password, asked ? password : QString());
            QCOMPARE(call.ran, program);
            QCOMPARE(call.environment.size(), 4);
            // Four entries in total and four that match these names: together this rules out any
            // variable inherited from the program. The last one names the socket for the helper
            // and changes, so only its name is checked.
            QCOMPARE(call.environment.filter(QRegularExpression(QStringLiteral("^(PATH|LANG|SUDO_ASKPASS|TELVANE_ASKPASS_SOCKET)="))).size(), 4);
            QVERIFY(call.environment.contains(QStringLiteral("PATH=") + rootPrograms + QLatin1Char(':') + rootAdminPrograms));
            QVERIFY(call.environment.contains(QStringLiteral("LANG=C")));
            QVERIFY(call.environment.contains(QStringLiteral("SUDO_ASKPASS=" TELVANE_EXECUTABLE)));
            // Other processes of the system may see arguments, so the password must not stand in
            // them, nor in the environment.
            for (const QString &text : call.arguments + call.environment) {
                QVERIFY(!text.contains(QLatin1String("pass word")));
            }
        }
        for (const QString &message : std::as_const(debug.messages)) {
            QVERIFY2(!message.contains(QLatin1String("pass word")), qPrintable(message));
        }
        // The window's own log is a separate place from the debug output and is checked as well.
        QVERIFY(!MainWindowTestAccess::ui(*window)->webManagerLog->toPlainText().contains(QLatin1String("pass word")));
        // init() does not know this file, and the next row creates it anew.
        QFile::remove(secret);
    }

    // sudo asks again after a wrong password; checked alone, the password is tried once,
    // one failed login, and no command runs; the user is told.
    void wrongPasswordFailsAtOnce()
    {
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        answer({true, 20, QString()});
        answer({true, 0, QStringLiteral("wrong")});
        QElapsedTimer clock;
        clock.start();
        child<QCheckBox>(&page, "launchAtStartup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<InstallProgressDialog *>(), 30000);
        // Well below the 20 seconds allowed for a step, so the end came from the refusal and not
        // from the timeout.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        const QList<SudoCall> calls = sudoCalls(sudoLog);
        // Only the check with true was run, so no step that changes the system was reached.
        QCOMPARE(arguments(calls), passwordCheck());
        // sudo asked again, got nothing, and was ended before that counted as a
        // second failed login.
        QCOMPARE(calls.last().asks, 2);
        QCOMPARE(calls.last().tries, 1);
        QVERIFY(!QFile::exists(scratchServiceFile()));
        QVERIFY(!child<QCheckBox>(&page, "launchAtStartup")->isChecked());
        QCOMPARE(environment->messages.size(), 1);
        QCOMPARE(environment->messages[0].text, QStringLiteral("The password was not accepted, so nothing was changed."));
    }

    // An authentication that never ends: the window goes on answering, and Cancel ends
    // the step and what it started, even out of reach of the program's signals.
    void hungSudoIsCancelled()
    {
        fakeSudo.insert("FAKE_SUDO_HANG", "yes");
        // The wrapper written by init() does not contain the new variable, so it has to be written
        // again before the click.
        writeFakeSudo();
        OpsManager page(window);
        page.setServiceFilePath(scratchServiceFile());
        answer({true, 20, QString()});
        answer({true, 0, QStringLiteral("pass word $HOME")});

        int ticks = 0;
        QList<ChildProcesses::Process> hanging;
        QTimer ticker;
        ticker.setInterval(50);
        connect(&ticker, &QTimer::timeout, &ticker, [&] {
            // Counts the turns of the event loop. Ten ticks of 50 ms mean that the program
            // answered for about half a second while sudo was hanging.
            ++ticks;
            auto *progress = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The list is filled when Cancel is pressed, so a later tick does not press it again.
            if (progress && ticks >= 10 && hanging.isEmpty()) {
                const QList<ChildProcesses::Process> running = ChildProcesses::descendants(QCoreApplication::applicationPid());
                // Waits until the sleep started by the fake is running, so that Cancel has the
                // whole chain of processes to end and not just the first one.
                if (std::any_of(running.cbegin(), running.cend(), [](const ChildProcesses::Process &process) {
                        return process.name == QLatin1String("sleep");
                    })) {
                    // The processes are noted before the click. Afterwards they could no longer be
                    // found as descendants.
                    hanging = running;
                    progress->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
                }
            }
        });
        ticker.start();
        child<QCheckBox>(&page, "launchAtStartup")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChild<InstallProgressDialog *>(), 30000);
        ticker.stop();

        QVERIFY(ticks >= 10);
        QVERIFY(!hanging.isEmpty());
        for (const ChildProcesses::Process &process : std::as_const(hanging)) {
            // Each process is checked by its number and given a little time, because a signal
            // takes effect only after it has been sent.
            QTRY_VERIFY(!ChildProcesses::isRunning(process.pid));
        }
        QCOMPARE(environment->messages.size(), 1);
        // The step that hangs is the password check, which is why the message names the command
        // true and says that nothing else was done.
        QCOMPARE(environment->messages[0].text, QStringLiteral("Cancelled while this command ran: true\nNo other command has been done."));
        QVERIFY(!child<QCheckBox>(&page, "launchAtStartup")->isChecked());
    }

    void cancelledText_data()
    {
        QTest::addColumn<int>("stepsDone");
        QTest::addColumn<QString>("text");
        // The count holds the steps finished before the cancelled one. With 0 nothing has been
        // changed, while with 1 the user has to know that a part is done.
        QTest::newRow("first") << 0 << QStringLiteral("Cancelled while this command ran: tee /x\nNo other command has been done.");
        QTest::newRow("later") << 1 << QStringLiteral("Cancelled while this command ran: tee /x\nThe commands before it have been done.");
    }

    void cancelledText()
    {
        QFETCH(int, stepsDone);
        QFETCH(QString, text);
        // The result is filled in by hand, so the text can be tested without running sudo.
        PrivilegedResult result;
        result.outcome = PrivilegedResult::Cancelled;
        result.command = QStringLiteral("tee /x");
        result.stepsDone = stepsDone;
        QCOMPARE(privilegedResultText(result, true), text);
    }

    // The real dialogs: the password is typed masked, the delay is a bounded integer.
    void realInputDialogs()
    {
        // Without an answerer the functions open real dialogs. It has to be set again at the end
        // of this test, because init() does not do it.
        InputDialogs::setAnswerer({});
        // getText() and getInt() block until their dialog is closed, so the action has to be
        // arranged beforehand. A timer fires inside the dialog's event loop and looks for the
        // active input dialog until there is one.
        auto whenShown = [](std::function<void(QInputDialog *)> act) {
            // Made on the heap because the lambda returns long before the timer fires. It deletes
            // itself once it has found the dialog.
            auto *timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
                if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                    timer->deleteLater();
                    // Stopped before the action, so that no further tick can act on the same
                    // dialog.
                    timer->stop();
                    act(dialog);
                }
            });
            timer->start();
        };

        // Starts with the opposite value, so that the masked mode can only have come from the
        // dialog.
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
            // Rejecting the dialog must turn ok to false, although it is still true from the
            // password dialog.
            dialog->reject();
        });
        InputDialogs::getInt(QStringLiteral("Get Delay for Startup"), QStringLiteral("delay"), 20, 0, 100, 1, &ok);
        QVERIFY(!ok);
        QCOMPARE(bounds, QList<int>({20, 0, 100, 1}));

        // Later tests must not meet real dialogs, which nobody would answer.
        answerDialogs();
    }
};

// Provides main() with the QApplication that the page, the dialogs and their event loops need.
QTEST_MAIN(OpsManagerTest)
#include "opsmanagertest.moc"
