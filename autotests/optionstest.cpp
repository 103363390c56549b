// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "options.h"
#include "core/scratchhome.h"
#include "defaultpaths.h"

#include <QFile>
#include <QHostInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The store is read once per process, when it is first used; later cases write the
// settings file and read it again through load(), as a new run of the program would.
class OptionsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QString configFile;

    void writeConfig(const QByteArray &contents)
    {
        QFile file(configFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(contents), contents.size());
        file.close();
        Options::self()->load();
    }

private Q_SLOTS:
    void initTestCase()
    {
        configFile = useScratchHome(home);
        QVERIFY(!configFile.isEmpty());
    }

    // Must stay the first case: it is the store's first use in this process.
    void firstStart()
    {
        QVERIFY(!QFile::exists(configFile));
        Options::self();

        QVERIFY(Options::systemPythonDefault());
        QVERIFY(Options::iNDIWebVENVPathDefault());
        QVERIFY(Options::gSCPathDefault());
        QVERIFY(Options::iNDIPrefixDefault());
        QVERIFY(Options::iNDIServerDefault());
        QVERIFY(Options::iNDIDriversDefault());
        QVERIFY(Options::iNDIConfigPathDefault());
        QVERIFY(Options::gPhotoIOLIBSDefault());
        QVERIFY(Options::gPhotoCAMLIBSDefault());
        QVERIFY(Options::managerPortNumberDefault());
        QVERIFY(Options::logFilePathDefault());
        QVERIFY(Options::enableVerboseMode());
        QVERIFY(!Options::enableWebManagerLogFile());
        QVERIFY(!Options::autoLaunchManager());
        QVERIFY(!Options::autoHideTelvane());

        QCOMPARE(Options::managerPortNumber(), u"8624"_s);
        QVERIFY(Options::customHostNameOrIP().isEmpty());
        QCOMPARE(Options::systemPython(), getDefaultPath(u"SystemPython"_s));
        QCOMPARE(Options::iNDIWebVENVPath(), home.path() + u"/.indiwebmanager"_s);
        QCOMPARE(Options::iNDIServerPath(), u"/usr/local/bin/"_s);
        QCOMPARE(Options::managerHostNameOrIP(), QHostInfo::localHostName());
        QCOMPARE(Options::logFilePath(), home.path() + u"/.indi/webmanagerlog.txt"_s);

        // Reading leaves the disk alone.
        QVERIFY(!QFile::exists(configFile));
    }

    // The dialog finds an item by its name and the file by its key, so the two must
    // agree; paths are plain strings, stored as typed.
    void itemsAreNamedByTheirKeys()
    {
        const KConfigSkeletonItem::List items = Options::self()->items();
        QVERIFY(!items.isEmpty());
        for (const KConfigSkeletonItem *item : items) {
            const QString key = item->key();
            QCOMPARE(item->name(), key);
            QVERIFY2(!item->group().isEmpty(), qPrintable(key));
            QVERIFY2(dynamic_cast<const KCoreConfigSkeleton::ItemBool *>(item) || dynamic_cast<const KCoreConfigSkeleton::ItemString *>(item), qPrintable(key));
            QVERIFY2(!dynamic_cast<const KCoreConfigSkeleton::ItemPath *>(item), qPrintable(key));
        }
    }

    // Every Default switch starts on; every text setting starts at the per-system
    // default of its own key, computed at the store's first use in this environment.
    void defaults()
    {
        const KConfigSkeletonItem::List items = Options::self()->items();
        for (KConfigSkeletonItem *item : items) {
            const QString key = item->key();
            // The default the item holds, whatever its current value: swapping twice restores it.
            item->swapDefault();
            const QVariant defaultValue = item->property();
            item->swapDefault();
            if (dynamic_cast<KCoreConfigSkeleton::ItemBool *>(item)) {
                if (key.endsWith(u"Default"_s)) {
                    QVERIFY2(defaultValue.toBool(), qPrintable(key));
                }
            } else {
                QCOMPARE(defaultValue.toString(), getDefaultPath(key));
            }
        }
    }

    // Each setting has a label and a tooltip, and its What's This text is the tooltip;
    // the port's alone lacks the final full stop.
    void itemTexts()
    {
        const KConfigSkeletonItem::List items = Options::self()->items();
        for (const KConfigSkeletonItem *item : items) {
            const QString key = item->key();
            QVERIFY2(!item->label().isEmpty(), qPrintable(key));
            QVERIFY2(!item->toolTip().isEmpty(), qPrintable(key));
            if (key == u"ManagerPortNumber"_s) {
                QCOMPARE(item->whatsThis() + u'.', item->toolTip());
            } else {
                QVERIFY2(item->whatsThis() == item->toolTip(), qPrintable(key));
            }
        }
    }

    void preparedFile()
    {
        writeConfig("[PythonAndGSCOptions]\n"
                    "SystemPythonDefault=false\n"
                    "SystemPython=/opt/python/bin/python3\n"
                    "[INDIOptions]\n"
                    "INDIDriversPath=/opt/indi/drivers\n"
                    "LogFilePath=/in/the/wrong/group\n"
                    "[NetworkConfiguration]\n"
                    "CustomHostNameOrIP=telescope.local\n"
                    "[ManagerConfiguration]\n"
                    "ManagerPortNumberDefault=false\n"
                    "ManagerPortNumber=86 24x\n"
                    "AutoLaunchManager=true\n");

        QVERIFY(!Options::systemPythonDefault());
        QCOMPARE(Options::systemPython(), u"/opt/python/bin/python3"_s);
        QCOMPARE(Options::iNDIDriversPath(), u"/opt/indi/drivers"_s);
        QCOMPARE(Options::customHostNameOrIP(), u"telescope.local"_s);
        QVERIFY(!Options::managerPortNumberDefault());
        QCOMPARE(Options::managerPortNumber(), u"86 24x"_s);
        QVERIFY(Options::autoLaunchManager());
        QCOMPARE(Options::logFilePath(), home.path() + u"/.indi/webmanagerlog.txt"_s);
        QVERIFY(Options::enableVerboseMode());
    }

    void immutableKey()
    {
        const QByteArray contents = "[ManagerConfiguration]\n"
                                    "ManagerPortNumber[$i]=9000\n"
                                    "LogFilePath=/var/log/telvane.txt\n";
        writeConfig(contents);
        QVERIFY(Options::isManagerPortNumberImmutable());
        QVERIFY(!Options::isLogFilePathImmutable());

        Options::setManagerPortNumber(u"1234"_s);
        QCOMPARE(Options::managerPortNumber(), u"9000"_s);

        // A mutable item changes in memory only.
        Options::setLogFilePath(u"/tmp/elsewhere.txt"_s);
        QCOMPARE(Options::logFilePath(), u"/tmp/elsewhere.txt"_s);
        QFile file(configFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
};

QTEST_GUILESS_MAIN(OptionsTest)
#include "optionstest.moc"
