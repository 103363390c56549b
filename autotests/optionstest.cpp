#include "options.h"
#include "defaultpaths.h"

#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    int fixtureSize = 0;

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
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        // A machine without INDI, so that the defaults are the same everywhere.
        DefaultPaths::fileSystemRoot = home.filePath(u"no-installation"_s);
        QStandardPaths::setTestModeEnabled(true);
        const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(configDir.startsWith(home.path()));
        QVERIFY(QDir().mkpath(configDir));
        configFile = configDir + u"/Telvanerc"_s;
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

    // Widgets are bound to items by name, so names, keys, groups, types, defaults and
    // texts are the contract; the fixture lists them in registration order.
    void schema_data()
    {
        QFile file(QStringLiteral(AUTOTESTS_SOURCE_DIR "/data/options-schema.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(entries.size(), 28);
        fixtureSize = entries.size();

        QTest::addColumn<int>("index");
        QTest::addColumn<QJsonObject>("entry");
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            QTest::newRow(qPrintable(entry[u"key"].toString())) << i << entry;
        }
    }

    void schema()
    {
        QFETCH(int, index);
        QFETCH(QJsonObject, entry);
        const KConfigSkeletonItem::List items = Options::self()->items();
        QCOMPARE(items.size(), fixtureSize);
        KConfigSkeletonItem *item = items.at(index);

        const QString key = entry[u"key"].toString();
        QCOMPARE(item->key(), key);
        QCOMPARE(item->name(), key);
        QCOMPARE(item->group(), entry[u"group"].toString());

        const QString type = entry[u"type"].toString();
        if (type == u"bool"_s) {
            QVERIFY(dynamic_cast<KConfigSkeleton::ItemBool *>(item));
        } else {
            QCOMPARE(type, u"string"_s);
            QVERIFY(dynamic_cast<KConfigSkeleton::ItemString *>(item));
            QVERIFY(!dynamic_cast<KConfigSkeleton::ItemPath *>(item));
        }

        // The default the item holds, whatever its current value: swapping twice restores it.
        item->swapDefault();
        const QVariant defaultValue = item->property();
        item->swapDefault();
        const QJsonValue expected = entry[u"default"];
        if (expected.isBool()) {
            QCOMPARE(defaultValue, QVariant(expected.toBool()));
        } else if (expected.isObject()) {
            // Computed once, at the store's first use, in this same environment.
            QCOMPARE(expected[u"computed"].toString(), key);
            QCOMPARE(defaultValue, QVariant(getDefaultPath(key)));
        } else {
            QVERIFY(expected.isString());
            QCOMPARE(defaultValue, QVariant(expected.toString()));
        }

        QCOMPARE(item->label(), entry[u"label"].toString());
        QCOMPARE(item->toolTip(), entry[u"tooltip"].toString());
        QCOMPARE(item->whatsThis(), entry[u"whatsthis"].toString());
    }

    void preparedFile()
    {
        writeConfig("[PythonAndGSCOptions]\n"
                    "SystemPythonDefault=false\n"
                    "SystemPython=/opt/python/bin/python3\n"
                    "[INDIOptions]\n"
                    "LogFilePath=/in/the/wrong/group\n"
                    "[NetworkConfiguration]\n"
                    "CustomHostNameOrIP=telescope.local\n"
                    "[ManagerConfiguration]\n"
                    "ManagerPortNumberDefault=false\n"
                    "ManagerPortNumber=86 24x\n"
                    "AutoLaunchManager=true\n");

        QVERIFY(!Options::systemPythonDefault());
        QCOMPARE(Options::systemPython(), u"/opt/python/bin/python3"_s);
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
