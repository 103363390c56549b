// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingchecks.h"
#include "defaultpaths.h"
#include "options.h"
#include "scratchhome.h"
#include "settingsfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
// Opens the FIFO for writing now and then, once the start has had a second: a reader
// that waits in open() then goes on, late enough for the test to see it waited.
class FifoUnblocker
{
public:
    // The path is encoded and copied into the thread, which therefore doesn't depend on the
    // caller's string. It does hold a pointer to this object, so the object must stay where it is
    // until the thread has been joined.
    explicit FifoUnblocker(const QString &path)
        : thread([this, name = QFile::encodeName(path)]() {
            QElapsedTimer since;
            since.start();
            while (!done) {
                if (since.elapsed() > 1500) {
                    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of
                    // waiting, so the loop keeps looking at done. Nothing is written: a waiting
                    // reader is released by the open and then meets the end of the file.
                    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        ::close(fd);
                    }
                }
                QThread::msleep(20);
            }
        })
    {
    }
    ~FifoUnblocker()
    {
        // The flag must be set before the join, or the loop would never end. The thread sees it
        // after its current sleep of 20 ms.
        done = true;
        thread.join();
    }

private:
    // Atomic because one thread writes it while another reads it, and declared before the thread
    // because members are set up in that order and the thread reads it as soon as it starts.
    std::atomic<bool> done = false;
    std::thread thread;
};
}

// The settings file as a start finds it, and the values that cannot reach a command
// line, an address or the environment. Each row is a new run: the store is built anew.
class SettingChecksTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    // Filled by initTestCase, which Qt Test runs before the data functions, so the messages built
    // there already contain the real path.
    QString configFile;

    // The exact message expected for one refused value. Passing all three texts to a single arg()
    // call keeps a percent sign in one of them from being taken for a marker.
    QString refused(const QString &key, const QString &reason) const
    {
        return u"The setting %1 in the settings file %2 is not used (%3); its default is used instead."_s.arg(key, configFile, reason);
    }

    QString notRead(const QString &reason) const
    {
        return u"The settings file %1 is not read (%2). Telvane starts with the default settings and leaves the file as it is."_s.arg(configFile, reason);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // This comes before the first use of Options, so that the store looks for its file in the
        // scratch home and not in the user's own.
        configFile = useScratchHome(home);
        QVERIFY(!configFile.isEmpty());
    }

    // Runs after each row, also a failed one. Removing the file matters to the next row too, as
    // mkfifo fails on a path that exists; rows that made no file simply leave nothing to remove.
    void cleanup()
    {
        delete Options::self();
        QFile::remove(configFile);
    }

    void startUp_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        const QString port = u"ManagerPortNumber"_s;
        const QString notPort = u"it is not a port number from 1 to 65535"_s;
        const QString lineBreak = u"it holds a line break or a NUL character"_s;
        // Ends right after the equals sign, so that each row only appends its value and a line
        // feed.
        const QByteArray group = "[ManagerConfiguration]\nManagerPortNumberDefault=false\nManagerPortNumber=";
        QTest::newRow("port") << group + "9000\n" << false << QStringList() << port << u"9000"_s;
        QTest::newRow("highest port") << group + "65535\n" << false << QStringList() << port << u"65535"_s;
        QTest::newRow("port 0") << group + "0\n" << false << QStringList{refused(port, notPort)} << port << u"8624"_s;
        QTest::newRow("port 65536") << group + "65536\n" << false << QStringList{refused(port, notPort)} << port << u"8624"_s;
        // As a number this would be the valid 8624; it is refused for the way it is written.
        QTest::newRow("leading zero") << group + "08624\n" << false << QStringList{refused(port, notPort)} << port << u"8624"_s;
        QTest::newRow("a path after the port") << group + "9999/api/server/stop?x=\n" << false << QStringList{refused(port, notPort)} << port << u"8624"_s;
        // Locked by an administrator, and still kept off the command line.
        QTest::newRow("locked port 0") << "[ManagerConfiguration]\nManagerPortNumber[$i]=0\n"_ba << false << QStringList{refused(port, notPort)} << port
                                       << u"8624"_s;
        // About 100 KB is still below the limit of 1 MiB for the file, so the file is read and
        // just this value is refused.
        QTest::newRow("100 KB port") << group + QByteArray(100 * 1024, '9') + '\n' << false << QStringList{refused(port, notPort)} << port << u"8624"_s;
        // The doubled backslash puts the two characters \n into the file, where the settings
        // format reads them as a line feed. The value breaks the line although its entry in the
        // file does not.
        QTest::newRow("line break in a path") << "[INDIOptions]\nINDIDriversPath=/opt/indi\\n--port 1\n"_ba << false
                                              << QStringList{refused(u"INDIDriversPath"_s, lineBreak)} << u"INDIDriversPath"_s << u"/usr/local/share/indi"_s;
        QTest::newRow("carriage return in the host") << "[NetworkConfiguration]\nManagerHostNameOrIP=localhost\\r\n"_ba << false
                                                     << QStringList{refused(u"ManagerHostNameOrIP"_s, lineBreak)} << u"ManagerHostNameOrIP"_s
                                                     << DefaultPaths::managerHostNameOrIP();
        // Two bad values give two messages, and the comparison of the lists fixes their order as
        // well.
        QTest::newRow("two at once") << "[INDIOptions]\nINDIConfigPath=a\\nb\n"_ba + group + "x\n"
                                     << false << QStringList{refused(u"INDIConfigPath"_s, lineBreak), refused(port, notPort)} << port << u"8624"_s;
        QTest::newRow("a FIFO") << QByteArray() << true << QStringList{notRead(u"it is not a regular file"_s)} << port << u"8624"_s;
        // Every value in it usable, and none used.
        QByteArray large = group + "9000\n";
        // Each round adds a comment line of 101 bytes until the text is just over 2 MiB, so size
        // is the only reason not to read the file.
        while (large.size() <= 2 * 1024 * 1024) {
            large += "# " + QByteArray(98, '-') + '\n';
        }
        QTest::newRow("2 MiB") << large << false << QStringList{notRead(u"it is larger than 1 MiB"_s)} << port << u"8624"_s;
    }

    // Plays one start: puts the file or FIFO in place, asks for the message about the whole file,
    // then for those about single values, and compares the log and the value in use. A save
    // afterwards shows what happens to the file.
    void startUp()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, fifo);
        QFETCH(QStringList, texts);
        QFETCH(QString, key);
        QFETCH(QString, value);
        if (fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(configFile).constData(), 0600), 0);
        } else {
            QFile file(configFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(contents), contents.size());
        }

        QStringList logged;
        QElapsedTimer clock;
        {
            // Lives only for this block, so its thread helps while the two calls run and has been
            // joined before the checks begin.
            const FifoUnblocker unblocker(configFile);
            clock.start();
            if (const QString message = unreadableSettingsMessage(); !message.isEmpty()) {
                logged.append(message);
            }
            // Called even when the file was not read; such rows expect one message, so it must add
            // none for the defaults.
            logged += refuseUnusableSettings();
        }
        // A reader stuck on the FIFO would be released after 1500 ms at the earliest, so a limit
        // of 1000 ms tells waiting from not waiting.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(logged, texts);
        QCOMPARE(Options::self()->findItem(key)->property().toString(), value);
        // Once: what was refused is gone from memory.
        QCOMPARE(refuseUnusableSettings(), QStringList());

        // Left alone, even by a save; a store that could not save says so.
        Options::setCustomHostNameOrIP(u"saved"_s);
        Options::self()->save();
        // The expected message itself tells which rows leave the file unread; in those rows the
        // save must report failure, in the others success.
        const bool readsFile = !texts.join(QString()).contains(u"is not read"_s);
        QCOMPARE(settingsSaved(), readsFile);
        if (fifo) {
            // Judged by its type, since opening a FIFO for reading would block here without a
            // writer. A save that put a new file in its place would turn it into a regular one.
            QVERIFY(QFileInfo(configFile).exists() && !QFileInfo(configFile).isFile());
        } else if (!readsFile) {
            QFile file(configFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), contents);
        }
    }

    void portNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // -1 stands for a refused text; it lies outside the range of ports and so can't be
        // mistaken for a result.
        QTest::addColumn<int>("port");
        QTest::newRow("lowest") << u"1"_s << 1;
        QTest::newRow("default") << u"8624"_s << 8624;
        QTest::newRow("highest") << u"65535"_s << 65535;
        QTest::newRow("empty") << QString() << -1;
        // This and the two rows after it would come to 80 under a lenient conversion, and are
        // refused all the same.
        QTest::newRow("sign") << u"+80"_s << -1;
        QTest::newRow("blank") << u" 80"_s << -1;
        QTest::newRow("leading zeros") << u"000080"_s << -1;
        QTest::newRow("above") << u"99999"_s << -1;
        // These are the digits 8 and 0 in another script: digits to Unicode, but not the ASCII
        // ones that a port number needs.
        QTest::newRow("Arabic-Indic digits") << u"\u0668\u0660"_s << -1;
    }

    // The same rule serves the stored value and the field of the preferences.
    void portNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const std::optional<quint16> parsed = settingPortNumber(text);
        QCOMPARE(parsed ? int(*parsed) : -1, port);
    }

    // A NUL cannot be written into the file; the check sees it all the same.
    void nul()
    {
        // The literal carries its own length, so the NUL and the x behind it both reach the check.
        QCOMPARE(settingValueProblem(u"GSCPath"_s, u"/usr/share/gsc\0x"_s), u"it holds a line break or a NUL character"_s);
        QCOMPARE(settingValueProblem(u"GSCPath"_s, QString(5000, u'a')), u"it is longer than 4096 characters"_s);
        // An empty result means that the value can be used; a blank in a path is no problem.
        QCOMPARE(settingValueProblem(u"GSCPath"_s, u"/usr/share/gsc data"_s), QString());
    }
};

QTEST_GUILESS_MAIN(SettingChecksTest)
#include "settingcheckstest.moc"
