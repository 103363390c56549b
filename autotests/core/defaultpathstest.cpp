// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "defaultpaths.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks which default path getDefaultPath gives for a key, and how probePythonPath picks a
// Python, against a scratch directory tree instead of the real system.
// DefaultPaths::fileSystemRoot points the search at that tree, while the results are compared as
// paths without it. init() restores a neutral starting state before each data row and cleanup()
// empties the tree afterwards, so a row sees just the files it created itself. HOME is set once
// for the whole run.
class DefaultPathsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir root;

    // Creates empty files under the search root, by their paths as the search knows them.
    void createFiles(const QStringList &paths)
    {
        for (const QString &path : paths) {
            const QString file = root.path() + path;
            // mkpath() also succeeds when the folder already exists, so several files may share
            // one, as python1 and python2 in /usr/bin do.
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(root.isValid());
        // The expected venv, config and log file paths start with this scratch home, so HOME has
        // to be set before the first lookup.
        qputenv("HOME", QFile::encodeName(home.path()));
    }

    void init()
    {
        // pythonSearch() sets these and leaves them set. Without the reset, the "snap" row would
        // still see FLATPAK_DEST from the "flatpak" row and get /app/bin/python3.12, since Flatpak
        // wins when both are set.
        qunsetenv("SNAP");
        qunsetenv("FLATPAK_DEST");
        DefaultPaths::fileSystemRoot = root.path();
    }

    void cleanup()
    {
        DefaultPaths::fileSystemRoot.clear();
        // This removes the root folder itself too, hence the mkpath() after it. It also succeeds
        // when the folder is already gone, as after installationRoots().
        QVERIFY(QDir(root.path()).removeRecursively());
        QVERIFY(QDir().mkpath(root.path()));
    }

    void keyTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Hides the QTemporaryDir member of the same name, so that the rows can append to a plain
        // string.
        const QString home = this->home.path();
        QTest::newRow("venv") << u"INDIWebVENVPath"_s << home + u"/.indiwebmanager"_s;
        // The tree is empty in this test, so the INDI and GSC rows expect the values used when no
        // installation is found.
        QTest::newRow("gsc") << u"GSCPath"_s << u"/usr/local/share/gsc"_s;
        QTest::newRow("prefix") << u"INDIPrefix"_s << u"/usr/local/bin"_s;
        QTest::newRow("server, trailing slash") << u"INDIServerPath"_s << u"/usr/local/bin/"_s;
        QTest::newRow("drivers") << u"INDIDriversPath"_s << u"/usr/local/share/indi"_s;
        QTest::newRow("config") << u"INDIConfigPath"_s << home + u"/.indi"_s;
        // Empty but not null: the key is known and its default is an empty text. The unknown keys
        // further down expect a null QString().
        QTest::newRow("iolibs") << u"GPhotoIOLIBS"_s << u""_s;
        QTest::newRow("camlibs") << u"GPhotoCAMLIBS"_s << u""_s;
        QTest::newRow("host") << u"ManagerHostNameOrIP"_s << QHostInfo::localHostName();
        QTest::newRow("port") << u"ManagerPortNumber"_s << u"8624"_s;
        QTest::newRow("log file") << u"LogFilePath"_s << home + u"/.indi/webmanagerlog.txt"_s;
        // Keys must match exactly: another case, a trailing blank or a longer name that starts
        // with a known key gives null.
        QTest::newRow("lower case") << u"systempython"_s << QString();
        QTest::newRow("trailing blank") << u"INDIPrefix "_s << QString();
        QTest::newRow("a switch") << u"INDIPrefixDefault"_s << QString();
        QTest::newRow("custom host") << u"CustomHostNameOrIP"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void keyTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString value = getDefaultPath(key);
        QCOMPARE(value, expected);
        // QCOMPARE treats a null and an empty string as equal, so the difference between an
        // unknown key and an empty default needs its own check.
        QCOMPARE(value.isNull(), expected.isNull());
    }

    void pythonSearch_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("flatpakDest");
        QTest::addColumn<QString>("snap");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only the python3 variant") << QStringList{u"/usr/bin/python3"_s} << QString() << QString() << u"/usr/bin/python3"_s;
        QTest::newRow("2 before 1") << QStringList{u"/usr/bin/python1"_s, u"/usr/bin/python2"_s} << QString() << QString() << u"/usr/bin/python2"_s;
        QTest::newRow("3.12 before /usr/bin") << QStringList{u"/usr/bin/python"_s, u"/usr/local/bin/python3.12"_s} << QString() << QString()
                                              << u"/usr/local/bin/python3.12"_s;
        // A digit may follow a name that already ends in a version: python3.12 itself is absent,
        // and python3.12 plus "3" is the file that exists.
        QTest::newRow("digit after 3.12") << QStringList{u"/usr/local/bin/python3.123"_s} << QString() << QString() << u"/usr/local/bin/python3.123"_s;
        QTest::newRow("homebrew first") << QStringList{u"/usr/local/bin/python3.12"_s, u"/opt/homebrew/bin/python3"_s} << QString() << QString()
                                        << u"/opt/homebrew/bin/python3"_s;
        QTest::newRow("framework before /usr/bin") << QStringList{u"/usr/bin/python"_s, u"/Library/Frameworks/Python.framework/Versions/Current/bin/python"_s}
                                                   << QString() << QString() << u"/Library/Frameworks/Python.framework/Versions/Current/bin/python"_s;
        QTest::newRow("found beats sandbox") << QStringList{u"/usr/bin/python"_s} << u"/app"_s << u"/snap/telvane/1"_s << u"/usr/bin/python"_s;
        // Nothing is present from here on, so the expected path is a fallback that is returned
        // although no such file exists.
        QTest::newRow("flatpak") << QStringList() << u"/app"_s << QString() << u"/app/bin/python3.12"_s;
        QTest::newRow("snap") << QStringList() << QString() << u"/snap/telvane/1"_s << u"/snap/telvane/1/usr/bin/python3.12"_s;
        QTest::newRow("both: flatpak wins") << QStringList() << u"/app"_s << u"/snap/telvane/1"_s << u"/app/bin/python3.12"_s;
        QTest::newRow("neither") << QStringList() << QString() << QString() << u"/usr/bin/python3.12"_s;
    }

    void pythonSearch()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, flatpakDest);
        QFETCH(QString, snap);
        QFETCH(QString, expected);
        createFiles(present);
        // A null string in the row means that the variable stays unset, as init() left it.
        if (!flatpakDest.isNull()) {
            qputenv("FLATPAK_DEST", QFile::encodeName(flatpakDest));
        }
        if (!snap.isNull()) {
            qputenv("SNAP", QFile::encodeName(snap));
        }
        QCOMPARE(getDefaultPath(u"SystemPython"_s), expected);
    }

    // The INDI and GSC defaults follow the first installation root that holds them.
    void installationRoots_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expected"); // prefix, server, drivers, GSC

        const QStringList freeBSD{u"/usr/local/bin"_s, u"/usr/local/bin/"_s, u"/usr/local/share/indi"_s, u"/usr/local/share/gsc"_s};
        QTest::newRow("FreeBSD") << QStringList{u"/usr/local/bin/indiserver"_s} << QStringList{u"/usr/local/share/indi"_s, u"/usr/local/share/gsc"_s}
                                 << freeBSD;
        QTest::newRow("none") << QStringList() << QStringList() << freeBSD;
        // indi-web and share/doc under /usr/local are decoys: they must not draw the INDI paths
        // away from /usr. No gsc folder exists, so that key alone falls back to /usr/local.
        QTest::newRow("Debian") << QStringList{u"/usr/bin/indiserver"_s, u"/usr/local/bin/indi-web"_s}
                                << QStringList{u"/usr/share/indi"_s, u"/usr/local/share/doc"_s}
                                << QStringList{u"/usr/bin"_s, u"/usr/bin/"_s, u"/usr/share/indi"_s, u"/usr/local/share/gsc"_s};
        QTest::newRow("Homebrew") << QStringList{u"/opt/homebrew/bin/indiserver"_s} << QStringList{u"/opt/homebrew/share/indi"_s, u"/opt/homebrew/share/gsc"_s}
                                  << QStringList{u"/opt/homebrew/bin"_s, u"/opt/homebrew/bin/"_s, u"/opt/homebrew/share/indi"_s, u"/opt/homebrew/share/gsc"_s};
        // Each key is searched for by itself: indiserver is found in /usr/local first, while the
        // drivers and GSC folders, present only under /usr, still come from there.
        QTest::newRow("source build over Debian") << QStringList{u"/usr/bin/indiserver"_s, u"/usr/local/bin/indiserver"_s}
                                                  << QStringList{u"/usr/share/indi"_s, u"/usr/share/gsc"_s}
                                                  << QStringList{u"/usr/local/bin"_s, u"/usr/local/bin/"_s, u"/usr/share/indi"_s, u"/usr/share/gsc"_s};
    }

    void installationRoots()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        createFiles(files);
        for (const QString &folder : folders) {
            QVERIFY(QDir().mkpath(root.path() + folder));
        }
        // In the order of the expected column, since the two lists are compared element by
        // element.
        const QStringList keys{u"INDIPrefix"_s, u"INDIServerPath"_s, u"INDIDriversPath"_s, u"GSCPath"_s};
        QStringList values;
        for (const QString &key : keys) {
            values.append(getDefaultPath(key));
        }
#ifdef Q_OS_FREEBSD
        // Here the defaults are the same fixed /usr/local paths for every row, whatever the row
        // put into the tree.
        expected = {u"/usr/local/bin"_s, u"/usr/local/bin/"_s, u"/usr/local/share/indi"_s, u"/usr/local/share/gsc"_s};
#endif
        QCOMPARE(values, expected);

        // Nothing is remembered between calls.
        QVERIFY(QDir(root.path()).removeRecursively());
        // With the tree gone, the "Homebrew" row, for one, must change from
        // /opt/homebrew/share/indi to the fallback.
        QCOMPARE(getDefaultPath(u"INDIDriversPath"_s), u"/usr/local/share/indi"_s);
    }

    // A folder counts as present; a link only when its target exists.
    void probeExistence()
    {
        // python3 is created as a folder and plain python is missing, so the probe has to add the
        // digit to find it.
        QVERIFY(QDir().mkpath(root.path() + u"/bin/python3"_s));
        QCOMPARE(probePythonPath(u"/bin/python"_s), u"/bin/python3"_s);

        // The link dangles at first, as /target does not exist yet. Once the file is created, the
        // same link is found, and the result is the link's own path, not its target's.
        QVERIFY(QFile::link(root.path() + u"/target"_s, root.path() + u"/bin/py"_s));
        QCOMPARE(probePythonPath(u"/bin/py"_s), QString());
        createFiles({u"/target"_s});
        QCOMPARE(probePythonPath(u"/bin/py"_s), u"/bin/py"_s);
    }
};

QTEST_GUILESS_MAIN(DefaultPathsTest)
#include "defaultpathstest.moc"
