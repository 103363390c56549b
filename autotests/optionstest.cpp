#include "options.h"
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
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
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

    // Widgets are bound to items by name, so names, keys, groups and types are the contract.
    void schema()
    {
        const QStringList groups{u"PythonAndGSCOptions"_s, u"INDIOptions"_s, u"NetworkConfiguration"_s, u"ManagerConfiguration"_s};
        struct Entry
        {
            int group;
            const char *key;
            bool isBool;
        };
        const Entry expected[] = {
            {0, "SystemPythonDefault", true},      {0, "SystemPython", false},      {0, "INDIWebVENVPathDefault", true}, {0, "INDIWebVENVPath", false},
            {0, "GSCPathDefault", true},           {0, "GSCPath", false},           {1, "INDIPrefixDefault", true},      {1, "INDIPrefix", false},
            {1, "INDIServerDefault", true},        {1, "INDIServerPath", false},    {1, "INDIDriversDefault", true},     {1, "INDIDriversPath", false},
            {1, "INDIConfigPathDefault", true},    {1, "INDIConfigPath", false},    {1, "GPhotoIOLIBSDefault", true},    {1, "GPhotoIOLIBS", false},
            {1, "GPhotoCAMLIBSDefault", true},     {1, "GPhotoCAMLIBS", false},     {2, "ManagerHostNameOrIP", false},   {2, "CustomHostNameOrIP", false},
            {3, "ManagerPortNumberDefault", true}, {3, "ManagerPortNumber", false}, {3, "LogFilePathDefault", true},     {3, "LogFilePath", false},
            {3, "EnableWebManagerLogFile", true},  {3, "EnableVerboseMode", true},  {3, "AutoLaunchManager", true},      {3, "AutoHideTelvane", true},
        };
        const KConfigSkeletonItem::List items = Options::self()->items();
        QCOMPARE(items.size(), int(std::size(expected)));
        for (int i = 0; i < items.size(); ++i) {
            const KConfigSkeletonItem *item = items.at(i);
            const QString key = QLatin1String(expected[i].key);
            QCOMPARE(item->key(), key);
            QCOMPARE(item->name(), key);
            QCOMPARE(item->group(), groups.at(expected[i].group));
            if (expected[i].isBool) {
                QVERIFY2(dynamic_cast<const KConfigSkeleton::ItemBool *>(item), expected[i].key);
            } else {
                QVERIFY2(dynamic_cast<const KConfigSkeleton::ItemString *>(item), expected[i].key);
                QVERIFY2(!dynamic_cast<const KConfigSkeleton::ItemPath *>(item), expected[i].key);
            }
            QVERIFY2(!item->label().isEmpty(), expected[i].key);
            if (key == u"ManagerPortNumber"_s) {
                QCOMPARE(item->whatsThis() + u'.', item->toolTip());
            } else {
                QCOMPARE(item->whatsThis(), item->toolTip());
            }
        }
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
