// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "serviceunit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Looks the account up by the real user id of the process, so the environment has no say in the
// answer. Without an entry in the user database getpwuid gives null, and the result is a null
// string.
QString userName()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// chmod sets exactly the bits asked for, while a mode given at creation is cut down by the umask:
// with a umask of 022, 0775 would end as 0755 and the group-writable case would test nothing.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool writeProgram(const QString &path, mode_t mode)
{
    QFile file(path);
    // The comma expression closes the file, and so flushes it, before the mode is set; its value
    // is that of setMode. A failed open or write ends the chain early and gives false.
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0 && (file.close(), setMode(path, mode));
}
}

// The unit file, the search for root's programs and what sudo is given.
class ServiceUnitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the four arguments of serviceFileText and the complete text expected of them,
    // so even a changed blank, quote or order of lines shows up as a failure.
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
                                                    "Environment=\"DISPLAY=:0\"\nEnvironment=\"XAUTHORITY=/home/astro/.Xauthority\"\nType=idle\nUser=astro\n"
                                                    "ExecStart=\"/usr/local/bin/telvane\"\n\n[Install]\nWantedBy=multi-user.target\n");
        // A delay of 0 keeps the ExecStartPre line, with "sleep 0", instead of dropping it.
        QTest::newRow("no delay") << 0 << home << QStringLiteral("astro") << program
                                  << QStringLiteral("[Unit]\nDescription=Telvane\nAfter=multi-user.target\n\n[Service]\nExecStartPre=/bin/sleep 0\n"
                                                    "Environment=\"DISPLAY=:0\"\nEnvironment=\"XAUTHORITY=/home/astro/.Xauthority\"\nType=idle\nUser=astro\n"
                                                    "ExecStart=\"/usr/local/bin/telvane\"\n\n[Install]\nWantedBy=multi-user.target\n");
        // An empty user likewise keeps its line, as "User=" with nothing after it.
        QTest::newRow("no user") << 100 << home << QString() << program
                                 << QStringLiteral("[Unit]\nDescription=Telvane\nAfter=multi-user.target\n\n[Service]\nExecStartPre=/bin/sleep 100\n"
                                                   "Environment=\"DISPLAY=:0\"\nEnvironment=\"XAUTHORITY=/home/astro/.Xauthority\"\nType=idle\nUser=\n"
                                                   "ExecStart=\"/usr/local/bin/telvane\"\n\n[Install]\nWantedBy=multi-user.target\n");
        // Markers in the values are text, not places for the delay; for systemd, "%"
        // is doubled, and on the command line "$" too.
        QTest::newRow("percent signs") << 5 << QStringLiteral("/home/%1%0") << QStringLiteral("a%1") << QStringLiteral("/opt/%2/telvane")
                                       << QStringLiteral(
                                              "[Unit]\nDescription=Telvane\nAfter=multi-user.target\n\n[Service]\nExecStartPre=/bin/sleep 5\n"
                                              "Environment=\"DISPLAY=:0\"\nEnvironment=\"XAUTHORITY=/home/%%1%%0/.Xauthority\"\nType=idle\nUser=a%%1\n"
                                              "ExecStart=\"/opt/%%2/telvane\"\n\n[Install]\nWantedBy=multi-user.target\n");
        // In both quoted values a double quote becomes \" and a backslash becomes \\. The dollar
        // sign differs: $HOME stays as it is in the Environment line, while $x becomes $$x in
        // ExecStart, where 100% also becomes 100%%. Blanks and the semicolon stay plain, as the
        // quotes around the value hold them together.
        QTest::newRow("blanks and specials")
            << 20 << QStringLiteral("/home/a \"b\" $HOME\\") << QStringLiteral("astro") << QStringLiteral("/opt/my apps;100%/$x \"y\"\\telvane")
            << QStringLiteral("[Unit]\nDescription=Telvane\nAfter=multi-user.target\n\n[Service]\nExecStartPre=/bin/sleep 20\n"
                              "Environment=\"DISPLAY=:0\"\nEnvironment=\"XAUTHORITY=/home/a \\\"b\\\" $HOME\\\\/.Xauthority\"\nType=idle\nUser=astro\n"
                              "ExecStart=\"/opt/my apps;100%%/$$x \\\"y\\\"\\\\telvane\"\n\n[Install]\nWantedBy=multi-user.target\n");
    }

    void unitFileText()
    {
        QFETCH(int, delay);
        QFETCH(QString, home);
        QFETCH(QString, user);
        QFETCH(QString, executable);
        QFETCH(QString, text);
        QCOMPARE(serviceFileText(delay, home, user, executable), text);
        // Four line feeds up to the blank line after [Unit], eight for [Service] with its blank
        // line and two for [Install]. As the texts were found equal just before, the count holds
        // for the result too: no value adds or removes a line.
        QCOMPARE(text.count(QLatin1Char('\n')), 14);
    }

    // The first column names the folder of the program and ends up in ExecStart; the second names
    // the home folder and ends up in XAUTHORITY. The second row puts the quoting before systemd
    // itself, not just before an expected text.
    void unitFileVerifies_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("homeFolder");
        QTest::newRow("plain") << QStringLiteral("bin") << QStringLiteral("home");
        QTest::newRow("blank, semicolon and percent") << QStringLiteral("my apps;100%") << QStringLiteral("home folder");
    }

    void unitFileVerifies()
    {
        QFETCH(QString, folder);
        QFETCH(QString, homeFolder);
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        // Machines without systemd skip the row instead of failing it.
        if (analyze.isEmpty()) {
            QSKIP("systemd-analyze is not installed");
        }
        QTemporaryDir scratch;
        // Only the program's folder is made. The home folder appears in the unit just as text in
        // an environment variable, so it need not exist.
        QVERIFY(QDir(scratch.path()).mkpath(folder));
        // verify wants a program that exists.
        const QString program = scratch.filePath(folder + QStringLiteral("/telvane"));
        // The running test binary is sure to exist and to be executable, so a link to it stands in
        // for the program under the name that the unit gives.
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), program));
        const QString path = scratch.filePath(QStringLiteral("telvane.service"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((serviceFileText(20, scratch.filePath(homeFolder), userName(), program) + QLatin1Char('\n')).toUtf8());
        // Closing flushes the buffer; otherwise the other process could find an empty or partial
        // unit file.
        file.close();

        QProcess verify;
        // Warnings go to standard error, so the channels are merged for readAll to return them
        // along with the rest.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(analyze, {QStringLiteral("verify"), path});
        QVERIFY(verify.waitForFinished(30000));
        const QByteArray output = verify.readAll();
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        // The output serves as the failure message.
        QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0, output.constData());
        // verify can warn about a line and still exit with 0, so any output at all counts as a
        // failure.
        QVERIFY2(output.trimmed().isEmpty(), output.constData());
    }

    // A program counts only where nobody but its owner can change it or what leads
    // to it; the first folder that has one wins.
    void findsProgramsOnlyTheOwnerCanChange_data()
    {
        // "first" says what lies at first/tee, with an empty text for nothing, and "found" names
        // the folder whose tee must be returned, with an empty text for no result. A sound
        // second/tee is there in each row, so a refused first one normally leads to "second".
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstFolderMode");
        QTest::addColumn<bool>("ownerMatches");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("first folder") << "program" << 0755 << true << "tee" << "first";
        QTest::newRow("next folder") << "" << 0755 << true << "tee" << "second";
        QTest::newRow("group may write the program") << "group-writable" << 0755 << true << "tee" << "second";
        // The program itself has a sound mode here, but whoever may write to its folder could put
        // another in its place.
        QTest::newRow("others may write the folder") << "program" << 0777 << true << "tee" << "second";
        QTest::newRow("not executable") << "not-executable" << 0755 << true << "tee" << "second";
        // A link is judged by where it leads, yet the path returned is that of the link,
        // first/tee, and not target/tee.
        QTest::newRow("link to a sound program") << "link" << 0755 << true << "tee" << "first";
        QTest::newRow("link into an open folder") << "link-open" << 0755 << true << "tee" << "second";
        // The owner applies to both folders, so the search falls through second/tee as well and
        // finds nothing.
        QTest::newRow("another owner") << "program" << 0755 << false << "tee" << "";
        // Joined to the first folder this would lead back to the sound first/tee; the empty result
        // shows that the name itself is turned down.
        QTest::newRow("a path, not a name") << "program" << 0755 << true << "../first/tee" << "";
    }

    // Lays out four scratch folders, points the search at two of them, and looks the name up once.
    // "target" and "open" are never searched; they are reached only through links.
    void findsProgramsOnlyTheOwnerCanChange()
    {
        QFETCH(QString, first);
        QFETCH(int, firstFolderMode);
        QFETCH(bool, ownerMatches);
        QFETCH(QString, name);
        QFETCH(QString, found);
        QTemporaryDir scratch;
        QDir root(scratch.path());
        for (const char *folder : {"first", "second", "target", "open"}) {
            QVERIFY(root.mkdir(QLatin1String(folder)));
            QVERIFY(setMode(root.filePath(QLatin1String(folder)), 0755));
        }
        // The program in this folder gets mode 0755, so the folder's own mode is the one thing
        // wrong in the "link-open" row.
        QVERIFY(setMode(root.filePath(QStringLiteral("open")), 0777));
        QVERIFY(writeProgram(root.filePath(QStringLiteral("second/tee")), 0755));
        QVERIFY(writeProgram(root.filePath(QStringLiteral("target/tee")), 0755));
        QVERIFY(writeProgram(root.filePath(QStringLiteral("open/tee")), 0755));
        const QString program = root.filePath(QStringLiteral("first/tee"));
        // An empty "first" matches none of these branches and leaves the folder without a tee.
        if (first == QLatin1String("program")) {
            QVERIFY(writeProgram(program, 0755));
        } else if (first == QLatin1String("group-writable")) {
            QVERIFY(writeProgram(program, 0775));
        } else if (first == QLatin1String("not-executable")) {
            QVERIFY(writeProgram(program, 0644));
        } else if (first == QLatin1String("link")) {
            QVERIFY(QFile::link(root.filePath(QStringLiteral("target/tee")), program));
        } else if (first == QLatin1String("link-open")) {
            QVERIFY(QFile::link(root.filePath(QStringLiteral("open/tee")), program));
        }
        QVERIFY(setMode(root.filePath(QStringLiteral("first")), mode_t(firstFolderMode)));

        // Both settings are shared by the whole program. They are put back before the comparison,
        // since a failing QCOMPARE returns from the function at once and would leave the scratch
        // folders in place for searchesTheSystemsFolders.
        const QStringList folders = PrivilegedCommands::searchFolders;
        const uid_t owner = PrivilegedCommands::owner;
        PrivilegedCommands::searchFolders = {root.filePath(QStringLiteral("first")), root.filePath(QStringLiteral("second"))};
        // The scratch files belong to the user running the test, so that user plays the part of
        // root; the next user id gives an owner that none of them has.
        PrivilegedCommands::owner = ownerMatches ? ::getuid() : ::getuid() + 1;
        const QString result = PrivilegedCommands::find(name);
        PrivilegedCommands::searchFolders = folders;
        PrivilegedCommands::owner = owner;
        setMode(root.filePath(QStringLiteral("first")), 0755);
        QCOMPARE(result, found.isEmpty() ? QString() : root.filePath(found + QStringLiteral("/tee")));
    }

    // The real folders by default, and the system's own tee among them.
    void searchesTheSystemsFolders()
    {
        // This also relies on the rows of the search test having restored the two settings.
        QCOMPARE(PrivilegedCommands::searchFolders,
                 QStringList({QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}));
        QCOMPARE(PrivilegedCommands::owner, uid_t(0));
        const QString tee = PrivilegedCommands::find(QStringLiteral("tee"));
        // Either path is right, depending on where the system keeps tee; the message shows what
        // was found instead.
        QVERIFY2(tee == QLatin1String("/usr/bin/tee") || tee == QLatin1String("/bin/tee"), qPrintable(tee));
    }

    // sudo reads a password as one line, so "pass\nword" would reach it as "pass" with the rest
    // left over. Blanks, quotes and shell characters are ordinary parts of a password and must
    // pass.
    void passwordFitsSudo_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("fits");
        QTest::newRow("blanks and signs") << QStringLiteral(" pass word $HOME ;'\"") << true;
        QTest::newRow("line feed") << QStringLiteral("pass\nword") << false;
        QTest::newRow("carriage return") << QStringLiteral("pass\rword") << false;
        // QString stores its length, so the NUL stays inside a value of nine characters instead of
        // ending it after four.
        QTest::newRow("NUL") << QString(QStringLiteral("pass") + QChar(0) + QStringLiteral("word")) << false;
    }

    void passwordFitsSudo()
    {
        QFETCH(QString, password);
        QFETCH(bool, fits);
        // Without the leading colons the name would mean this test method, which takes no
        // arguments.
        QCOMPARE(::passwordFitsSudo(password), fits);
    }
};

// No window system is needed, but the application object is: applicationFilePath in
// unitFileVerifies depends on it.
QTEST_GUILESS_MAIN(ServiceUnitTest)
#include "serviceunittest.moc"
