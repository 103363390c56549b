// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingsfile.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"

#include <KConfigDialog>

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

// A settings file that cannot be read is reported at start and left alone; one that
// cannot be saved is reported when the preferences are applied.
class SettingsFileTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;

    // Puts what the row asks for where the settings file belongs, and reads it.
    static void prepare(const QByteArray &contents, bool folder)
    {
        // An earlier row may have left a folder or a file here. Each of the next two calls removes
        // one kind and does nothing for the other. A QVERIFY that fails in this helper ends only
        // the helper, and the calling test goes on.
        const QString path = settingsFilePath();
        QDir(path).removeRecursively();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (folder) {
            QVERIFY(QDir().mkpath(path + u"/inside"_s));
        } else if (!contents.isNull()) {
            // A null array means no file at all. An empty array that is not null would still make
            // an empty file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // Options is one shared object, so without a fresh load it would still hold the values of
        // the row before.
        Options::self()->load();
    }

    // Gives an empty array for a file that cannot be opened as well as for an empty one, so
    // compare it with contents that are not empty.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        // Checked before the first prepare(), which deletes whatever stands at this path: outside
        // the scratch home that would be the user's own settings.
        QVERIFY(settingsFilePath().startsWith(environment->home.path()));
        QVERIFY(settingsFilePath().endsWith(u"/Telvanerc"_s));
    }

    void cleanupTestCase()
    {
        prepare(QByteArray(), false);
        delete environment;
    }

    void problems_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no file") << QByteArray() << false << QString();
        QTest::newRow("settings") << QByteArray("# written by Telvane\n\n[ManagerConfiguration]\nManagerPortNumber[$i]=9000\n") << false << QString();
        // The _ba literal keeps the bytes from \0 on. A QByteArray made from a plain char pointer
        // would stop there and hold a valid file.
        QTest::newRow("binary") << "[ManagerConfiguration]\nAutoLaunchManager=true\n\0\1\2"_ba << false << u"it is not a text file"_s;
        QTest::newRow("not UTF-8") << QByteArray("[ManagerConfiguration]\nLogFilePath=/tmp/\xff\n") << false << u"it is not a text file"_s;
        QTest::newRow("no setting") << QByteArray("[ManagerConfiguration]\nAutoLaunchManager\n") << false << u"line 2 is not a setting"_s;
        QTest::newRow("no key") << QByteArray("[ManagerConfiguration]\n=true\n") << false << u"line 2 is not a setting"_s;
        QTest::newRow("open group") << QByteArray("[ManagerConfiguration\n") << false << u"line 1 is not a setting"_s;
    }

    void problems()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, folder);
        QFETCH(QString, problem);
        prepare(contents, folder);
        QCOMPARE(settingsFileProblem(settingsFilePath()), problem);
    }

    void unreadableAtStart_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("folder");
        QTest::newRow("binary") << "[ManagerConfiguration]\nAutoLaunchManager=true\n\0garbage"_ba << false;
        QTest::newRow("a folder in its place") << QByteArray() << true;
    }

    // Logged once the window is there, and the file outlives the program unchanged.
    void unreadableAtStart()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, folder);
        prepare(contents, folder);
        const QString path = settingsFilePath();
        const QString problem = settingsFileProblem(path);
        QVERIFY(!problem.isEmpty());
        {
            // The window lives in a block of its own, so that the file is checked after its
            // destructor has run too.
            MainWindow window;
            MainWindowTestAccess::settle(window);
            MainWindowTestAccess::updateSettings(window);
            const QString log = MainWindowTestAccess::ui(window)->webManagerLog->toPlainText();
            // Exactly 1: the second pass through updateSettings() must not log the problem again.
            QCOMPARE(log.count(u"The settings file %1 cannot be read as it is (%2)."_s.arg(path, problem)), 1);
        }
        // Writes out anything still pending, so a change that was only waiting to be saved would
        // show in the checks below.
        QVERIFY(Options::self()->config()->sync());
        QCOMPARE(QFileInfo(path).isDir(), folder);
        if (!folder) {
            QCOMPARE(readFile(path), contents);
        }
    }

    void saveFailure_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false << false;
        // Root may write it all the same: then it is saved.
        QTest::newRow("read-only") << false << true;
        QTest::newRow("a folder in its place") << true << false;
    }

    // Apply stores the edit; a store that could not write it says so, naming the file.
    void saveFailure()
    {
        QFETCH(bool, folder);
        QFETCH(bool, readOnly);
        prepare("[NetworkConfiguration]\nCustomHostNameOrIP=before\n", folder);
        const QString path = settingsFilePath();
        if (readOnly) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        });
        // Taken from the file and not from the row, because isWritable() stays true for root in
        // the read-only row. A folder counts as unwritable whatever its permissions.
        const bool unwritable = folder || !QFileInfo(path).isWritable();
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // Drops what the start-up reported, so only messages from here on are counted.
        environment->messages.clear();
        MainWindowTestAccess::showPreferences(window);
        const QList<KConfigDialog *> dialogs = window.findChildren<KConfigDialog *>();
        QVERIFY(!dialogs.isEmpty());
        KConfigDialog *dialog = dialogs.last();
        // KConfigDialog ties a widget named kcfg_ plus a setting's name to that setting. The text
        // has to differ from the loaded value: a change enables Apply, and click() does nothing on
        // a disabled button.
        dialog->findChild<QLineEdit *>(u"kcfg_CustomHostNameOrIP"_s)->setText(u"edited"_s);
        dialog->button(QDialogButtonBox::Apply)->click();

        // The value in memory changes in every row, also when the file could not be written.
        QCOMPARE(Options::customHostNameOrIP(), u"edited"_s);
        QList<MessageRequest> warnings;
        for (const MessageRequest &message : std::as_const(environment->messages)) {
            if (message.text == unsavedSettingsMessage()) {
                warnings << message;
            }
        }
        if (!unwritable) {
            QVERIFY(warnings.isEmpty());
            QVERIFY(readFile(path).contains("CustomHostNameOrIP=edited\n"));
            return;
        }
        if (!folder) {
            // A failed save must not truncate or partly rewrite the old file.
            QCOMPARE(readFile(path), QByteArray("[NetworkConfiguration]\nCustomHostNameOrIP=before\n"));
        }
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().title, u"message"_s);
        QCOMPARE(warnings.first().icon, QMessageBox::Warning);
        QVERIFY(warnings.first().text.contains(path));
    }
};

QTEST_MAIN(SettingsFileTest)

#include "settingsfiletest.moc"
