// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingdefaults.h"
#include "defaultpaths.h"
#include "options.h"
#include "scratchhome.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What follows from a Default box when the settings are applied, and what of the
// settings goes into the web manager's command line.
class SettingDefaultsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;

    // Every box as given, every value a made-up one, so that a default can only have
    // come from its box.
    static void store(bool useDefault)
    {
        for (const DefaultedSetting &setting : SettingDefaults::all()) {
            Options::self()->findItem(setting.boxKey)->setProperty(useDefault);
            setting.store(u"/stored/"_s + setting.key);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!useScratchHome(home).isEmpty());
    }

    // Each row is a string setting of the store and a switch of it, bound by their keys.
    void rowsAreTheStoresSettings()
    {
        QCOMPARE(SettingDefaults::all().size(), 11);
        for (const DefaultedSetting &setting : SettingDefaults::all()) {
            QVERIFY2(dynamic_cast<KCoreConfigSkeleton::ItemString *>(Options::self()->findItem(setting.key)), setting.key.data());
            QVERIFY2(dynamic_cast<KCoreConfigSkeleton::ItemBool *>(Options::self()->findItem(setting.boxKey)), setting.boxKey.data());
            setting.store(u"x"_s);
            QCOMPARE(Options::self()->findItem(setting.key)->property().toString(), u"x"_s);
            QCOMPARE(setting.stored(), u"x"_s);
            QCOMPARE(setting.systemDefault(), getDefaultPath(setting.key));
        }
    }

    void followDefaultPaths_data()
    {
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QStringList>("followed");
        QTest::newRow("boxes ticked") << true << QStringList{u"INDIPrefix"_s, u"INDIServerPath"_s, u"INDIDriversPath"_s, u"GPhotoIOLIBS"_s, u"GPhotoCAMLIBS"_s};
        QTest::newRow("boxes not ticked") << false << QStringList();
    }

    // Only the INDI and GPhoto paths follow the system; the others keep what the page stored.
    void followDefaultPaths()
    {
        QFETCH(bool, useDefault);
        QFETCH(QStringList, followed);
        store(useDefault);
        ::followDefaultPaths();
        for (const DefaultedSetting &setting : SettingDefaults::all()) {
            const QString expected = followed.contains(setting.key) ? getDefaultPath(setting.key) : u"/stored/"_s + setting.key;
            QCOMPARE(setting.stored(), expected);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<bool>("portDefault");
        QTest::addColumn<bool>("configDefault");
        QTest::addColumn<QStringList>("arguments");
        const QStringList common{u"--verbose"_s, u"--xmldir"_s, u"/stored/INDIDriversPath"_s};
        QTest::newRow("both default") << true << true << common;
        QTest::newRow("own port") << false << true << common + QStringList{u"--port"_s, u"/stored/ManagerPortNumber"_s};
        QTest::newRow("own configuration") << true << false << common + QStringList{u"--conf"_s, u"/stored/INDIConfigPath"_s};
        QTest::newRow("both own") << false << false
                                  << common + QStringList{u"--port"_s, u"/stored/ManagerPortNumber"_s, u"--conf"_s, u"/stored/INDIConfigPath"_s};
    }

    // The drivers folder whatever its box says, the port and the configuration only
    // when their boxes are not ticked.
    void commandLine()
    {
        QFETCH(bool, portDefault);
        QFETCH(bool, configDefault);
        QFETCH(QStringList, arguments);
        store(true);
        Options::setEnableVerboseMode(true);
        Options::setManagerPortNumberDefault(portDefault);
        Options::setINDIConfigPathDefault(configDefault);
        QCOMPARE(webManagerArguments(storedWebManagerSettings()), arguments);
    }
};

QTEST_GUILESS_MAIN(SettingDefaultsTest)
#include "settingdefaultstest.moc"
