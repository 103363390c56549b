// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "opsconfiguration.h"
#include "defaultpaths.h"
#include "installprogressdialog.h"
#include "mainwindow.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include <KConfigDialog>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>

namespace
{
// The macro and "/fakes/" are joined into one literal at compile time. The closing slash lets a
// program's name be appended directly, as in fakes + "fake-unzip".
const QString fakes = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/");

// The nine path fields, their Default boxes and default keys, in the page's order.
struct Pair
{
    // The field and box members are object names that OpenPage::child() looks up below the page,
    // while the key is what getDefaultPath() takes.
    const char *field;
    const char *box;
    const char *key;
};
// The box names are spelled out because they do not follow from the field names: kcfg_GSCPath has
// kcfg_GSCPathDefault, but kcfg_INDIServerPath has kcfg_INDIServerDefault. The two tests that walk
// this table cover a new path field once it has a row here.
const Pair pairs[] = {
    {"kcfg_SystemPython", "kcfg_SystemPythonDefault", "SystemPython"},
    {"kcfg_INDIWebVENVPath", "kcfg_INDIWebVENVPathDefault", "INDIWebVENVPath"},
    {"kcfg_GSCPath", "kcfg_GSCPathDefault", "GSCPath"},
    {"kcfg_INDIPrefix", "kcfg_INDIPrefixDefault", "INDIPrefix"},
    {"kcfg_INDIServerPath", "kcfg_INDIServerDefault", "INDIServerPath"},
    {"kcfg_INDIDriversPath", "kcfg_INDIDriversDefault", "INDIDriversPath"},
    {"kcfg_INDIConfigPath", "kcfg_INDIConfigPathDefault", "INDIConfigPath"},
    {"kcfg_GPhotoIOLIBS", "kcfg_GPhotoIOLIBSDefault", "GPhotoIOLIBS"},
    {"kcfg_GPhotoCAMLIBS", "kcfg_GPhotoCAMLIBSDefault", "GPhotoCAMLIBS"},
};

// Style sheets are compared as plain strings, so even the spacing has to match what the page sets
// on its status displays.
const QString installedStyle = QStringLiteral("QLineEdit {background-color: green;}");
const QString incompleteStyle = QStringLiteral("QLineEdit {background-color: red;}");
// The colours of the desktop's scheme, on a line edit's background.
QString pathStyle(bool exists)
{
    // The palette is read when the check runs, so the expected colour follows the scheme in use
    // instead of being fixed in the test.
    return pathStateStyle(exists, QApplication::palette("QLineEdit").color(QPalette::Base));
}

// The warning icon of a missing path, visible or not.
bool notFoundShown(QLineEdit *field)
{
    // Holding the list in a const variable keeps the range-for from detaching it while it
    // iterates.
    const auto actions = field->actions();
    for (const QAction *action : actions) {
        if (action->objectName() == QLatin1String("pathNotFound")) {
            // The first action with this name decides. A hidden icon or one with another tooltip
            // counts as not shown.
            return action->isVisible() && action->toolTip() == QLatin1String("not found");
        }
    }
    // A field without such an action is reported the same way as one whose icon is hidden.
    return false;
}

// Every Default switch on, every stored path a made-up one, so that a field showing a
// default can only have got it from its Default box.
void storeMadeUpPaths()
{
    // Options is one store shared by the tests of this class, so a test calls this first and then
    // changes the few settings it is about. In the other order its own values would be overwritten
    // here.
    Options::setSystemPythonDefault(true);
    Options::setINDIWebVENVPathDefault(true);
    Options::setGSCPathDefault(true);
    Options::setINDIPrefixDefault(true);
    Options::setINDIServerDefault(true);
    Options::setINDIDriversDefault(true);
    Options::setINDIConfigPathDefault(true);
    Options::setGPhotoIOLIBSDefault(true);
    Options::setGPhotoCAMLIBSDefault(true);
    // The paths lie below /stored, which no default is expected to use, so a field's text tells at
    // once whether it came from the store or from getDefaultPath().
    Options::setSystemPython(QStringLiteral("/stored/SystemPython"));
    Options::setINDIWebVENVPath(QStringLiteral("/stored/INDIWebVENVPath"));
    Options::setGSCPath(QStringLiteral("/stored/GSCPath"));
    Options::setINDIPrefix(QStringLiteral("/stored/INDIPrefix"));
    Options::setINDIServerPath(QStringLiteral("/stored/INDIServerPath"));
    Options::setINDIDriversPath(QStringLiteral("/stored/INDIDriversPath"));
    Options::setINDIConfigPath(QStringLiteral("/stored/INDIConfigPath"));
    Options::setGPhotoIOLIBS(QStringLiteral("/stored/GPhotoIOLIBS"));
    Options::setGPhotoCAMLIBS(QStringLiteral("/stored/GPhotoCAMLIBS"));
}

// The page inside a settings dialog on the store, opened as the program opens it.
class OpenPage
{
public:
    explicit OpenPage(MainWindow *window)
        : dialog(new KConfigDialog(nullptr, QStringLiteral("x"), Options::self()))
    {
        // The page is made without a parent because addPage() puts it into the dialog's widget
        // tree. KConfigDialog then links widgets named "kcfg_" plus a setting's name to the items
        // of Options::self().
        page = new OpsConfiguration;
        dialog->addPage(page, QStringLiteral("Configuration Options"));
        dialog->show();
    }

    ~OpenPage()
    {
        // The page goes with the dialog that holds it, so it must not be deleted separately.
        delete dialog;
    }

    // Lets the page apply its Default boxes to what the dialog loaded.
    void settle()
    {
        // The page applies its defaults a moment after it is shown, so the event loop has to run
        // for a while. Text set in a locked field before this wait could be replaced by the
        // default afterwards.
        QTest::qWait(150);
        QCoreApplication::processEvents();
    }

    // T defaults to QLineEdit, the usual case, so other widget types are named in the call, as in
    // child<QCheckBox>(name).
    template<typename T = QLineEdit>
    T *child(const char *name)
    {
        // The search goes through the whole tree below the page and matches both the type and the
        // object name. The caller does not own the result.
        auto *widget = page->findChild<T *>(QLatin1String(name));
        Q_ASSERT(widget);
        return widget;
    }

    // Calling by name goes through the meta-object, so it works whatever the slot's C++ access is.
    // The result is false when no such slot exists, which turns a renamed slot into a test failure
    // where the caller verifies it.
    bool invoke(const char *slot)
    {
        return QMetaObject::invokeMethod(page, slot);
    }

    bool gscInstalled()
    {
        bool installed = false;
        // A return value can be fetched only from a direct call. The call is direct here because
        // the page lives in the thread that makes it.
        QMetaObject::invokeMethod(page, "gscInstalled", Q_RETURN_ARG(bool, installed));
        return installed;
    }

    // The dialog is owned by this object, and the page by the dialog, so both pointers end with
    // the scope of the OpenPage.
    KConfigDialog *dialog;
    OpsConfiguration *page;
};

// Sets an environment variable for the fakes for as long as it lives.
class FakeSwitch
{
public:
    explicit FakeSwitch(const QByteArray &assignment)
    {
        // Only the first equals sign separates, so a value may contain more of them.
        // "FAKE_HANG=venv" gives the name FAKE_HANG and the value venv. An empty assignment gives
        // -1 and sets nothing, which lets a table row without a switch pass through the same code.
        const int equals = assignment.indexOf('=');
        if (equals > 0) {
            name = assignment.left(equals);
            // The variable goes into the test program's own environment, from which a child
            // process inherits it unless it is given another one.
            qputenv(name.constData(), assignment.mid(equals + 1));
        }
    }
    ~FakeSwitch()
    {
        // The name is empty when nothing was set, and then there is nothing to remove. Otherwise
        // the variable must go, or the fakes of the next test would still obey it.
        if (!name.isEmpty()) {
            qunsetenv(name.constData());
        }
    }

private:
    QByteArray name;
};
}

// Drives the settings page through its widgets, as a user would. A test fills the store, opens the
// page with OpenPage, waits in settle(), then types or clicks and compares texts, styles, files
// and the messages recorded by the environment. Qt Test runs the private slots in their order of
// declaration and feeds each row of a "_data" slot to the slot of the same name. Window and store
// outlive the single test, so each test sets up the options it needs.
class OpsConfigurationTest : public QObject
{
    Q_OBJECT

private:
    // Both objects are made in initTestCase(), not with the test object, and stay for the whole
    // run. The environment's message list holds the message boxes requested by the program, in
    // order.
    TestEnvironment *environment = nullptr;
    MainWindow *window = nullptr;

    // Stored paths for the installer: the fake Python and a fresh environment folder,
    // shown in unlocked fields.
    void storeInstallerPaths(const QString &python, const QString &venv)
    {
        // This turns every Default switch on and stores made-up paths, so it has to come before
        // the two switches and the two paths below.
        storeMadeUpPaths();
        // With the Default switch off the field shows the stored path. With it on the page would
        // show the default Python instead of the fake one.
        Options::setSystemPythonDefault(false);
        Options::setINDIWebVENVPathDefault(false);
        Options::setSystemPython(python);
        Options::setINDIWebVENVPath(venv);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment is set up before the window is built and is taken down after the window
        // is gone, so the window lives entirely within it.
        environment = new TestEnvironment;
        window = new MainWindow;
    }

    void cleanupTestCase()
    {
        delete window;
        delete environment;
    }

    void init()
    {
        // Runs before each test and each table row, so that a message left by the previous one is
        // not counted.
        environment->messages.clear();
    }

    void defaultsShownAfterLoading()
    {
        storeMadeUpPaths();
        OpenPage open(window);
        // The dialog has loaded the stored value; the Default boxes apply only later.
        QCOMPARE(open.child("kcfg_GSCPath")->text(), QStringLiteral("/stored/GSCPath"));
        open.settle();
        // Were a Default box not applied, its field would still show a path below /stored, and the
        // last comparison would fail.
        for (const Pair &pair : pairs) {
            QLineEdit *field = open.child(pair.field);
            QVERIFY2(open.child<QCheckBox>(pair.box)->isChecked(), pair.box);
            QVERIFY2(field->isReadOnly(), pair.field);
            QCOMPARE(field->text(), getDefaultPath(QLatin1String(pair.key)));
        }
    }

    // Each of the nine fields is coloured by whether its path exists, whatever it holds.
    void everyPathFieldFollowsFileSystem()
    {
        QTemporaryDir scratch;
        storeMadeUpPaths();
        OpenPage open(window);
        open.settle();
        for (const Pair &pair : pairs) {
            QLineEdit *field = open.child(pair.field);
            // A read-only field refuses typing but still takes setText(), so the locked fields can
            // be tested too. The style is compared right after the call, without running the event
            // loop, so the page has to react within the text change itself.
            field->setText(scratch.path());
            QVERIFY2(field->styleSheet() == pathStyle(true), pair.field);
            // QTemporaryDir::filePath() only builds the name and creates nothing, so this path
            // does not exist.
            field->setText(scratch.filePath(QStringLiteral("missing")));
            QVERIFY2(field->styleSheet() == pathStyle(false), pair.field);
            QVERIFY2(notFoundShown(field), pair.field);
        }
    }

    void uncheckingUnlocksStoredValue()
    {
        storeMadeUpPaths();
        OpenPage open(window);
        open.settle();
        QLineEdit *field = open.child("kcfg_GSCPath");
        auto *box = open.child<QCheckBox>("kcfg_GSCPathDefault");

        // The box starts checked, so this first click unchecks it. click() also emits clicked(),
        // which setChecked() would not.
        box->click();
        QVERIFY(!field->isReadOnly());
        QCOMPARE(field->text(), QStringLiteral("/stored/GSCPath"));

        box->click();
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->text(), getDefaultPath(QStringLiteral("GSCPath")));
    }

    void clickResetsUnappliedEdit()
    {
        storeMadeUpPaths();
        // Only this field starts unlocked and can hold a typed text. The box clicked below belongs
        // to another field, which shows that one click refreshes both from the store.
        Options::setINDIConfigPathDefault(false);
        OpenPage open(window);
        open.settle();
        QLineEdit *field = open.child("kcfg_INDIConfigPath");
        QVERIFY(!field->isReadOnly());
        field->setText(QStringLiteral("/typed/not/applied"));

        open.child<QCheckBox>("kcfg_GPhotoIOLIBSDefault")->click();
        // The typed path was never applied to the store, so the click replaces it with the stored
        // one.
        QCOMPARE(field->text(), QStringLiteral("/stored/INDIConfigPath"));
        QVERIFY(!open.child("kcfg_GPhotoIOLIBS")->isReadOnly());
        QCOMPARE(open.child("kcfg_GPhotoIOLIBS")->text(), QStringLiteral("/stored/GPhotoIOLIBS"));
    }

    void statusAndColoursFollowFields()
    {
        QTemporaryDir scratch;
        const QString venv = scratch.filePath(QStringLiteral("venv"));
        QVERIFY(QDir().mkpath(venv + QStringLiteral("/bin")));
        // An empty bin/indi-web inside the environment folder is enough for the status to say
        // Installed.
        QVERIFY(TestHelpers::makeFile(venv + QStringLiteral("/bin/indi-web")));
        const QString gsc = scratch.filePath(QStringLiteral("gsc"));
        QVERIFY(QDir().mkpath(gsc));
        storeMadeUpPaths();
        Options::setGSCPathDefault(false);
        Options::setINDIWebVENVPathDefault(false);
        Options::setINDIWebVENVPath(venv);

        OpenPage open(window);
        open.settle();
        QLineEdit *indiweb = open.child("installationStatusDisplay");
        QLineEdit *gscStatus = open.child("gscStatusDisplay");
        QLineEdit *gscField = open.child("kcfg_GSCPath");
        QLineEdit *venvField = open.child("kcfg_INDIWebVENVPath");
        QCOMPARE(indiweb->text(), QStringLiteral("Installed"));
        QCOMPARE(indiweb->styleSheet(), installedStyle);
        QCOMPARE(venvField->styleSheet(), pathStyle(true));
        // This field still shows its default folder, which is expected to be missing on the
        // machine that runs the test.
        QCOMPARE(open.child("kcfg_GPhotoIOLIBS")->styleSheet(), pathStyle(false));

        // No Apply is needed: status, colour and icon follow the text in the field, not the stored
        // value.
        gscField->setText(gsc);
        QCOMPARE(gscStatus->text(), QStringLiteral("Installed"));
        QCOMPARE(gscStatus->styleSheet(), installedStyle);
        QCOMPARE(gscField->styleSheet(), pathStyle(true));
        QVERIFY(!notFoundShown(gscField));

        gscField->setText(scratch.filePath(QStringLiteral("missing/gsc")));
        QCOMPARE(gscStatus->text(), QStringLiteral("Incomplete"));
        QCOMPARE(gscStatus->styleSheet(), incompleteStyle);
        QCOMPARE(gscField->styleSheet(), pathStyle(false));
        QVERIFY(notFoundShown(gscField));

        // An empty field is coloured like a missing path.
        gscField->clear();
        QCOMPARE(gscField->styleSheet(), pathStyle(false));

        // The indi-web check looks at what is installed; an edit of the folder asks again.
        QVERIFY(QFile::remove(venv + QStringLiteral("/bin/indi-web")));
        // setText() with an unchanged text emits no signal. The added slash changes the text while
        // still naming the same folder, so the page looks again and notices that the file is gone.
        venvField->setText(venv + QLatin1Char('/'));
        QCOMPARE(indiweb->text(), QStringLiteral("Incomplete"));
        QCOMPARE(indiweb->styleSheet(), incompleteStyle);
    }

    // The folder column says whether a folder of that name is created, and the installed column
    // what the page should report. The names gsc and GSC count and Gsc does not, so the comparison
    // does not simply ignore case.
    void gscInstalled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("gsc folder") << QStringLiteral("gsc") << true << true;
        QTest::newRow("GSC folder") << QStringLiteral("GSC") << true << true;
        QTest::newRow("Gsc folder") << QStringLiteral("Gsc") << true << false;
        QTest::newRow("plain file gsc") << QStringLiteral("gsc") << false << false;
        QTest::newRow("missing gsc") << QStringLiteral("missing/gsc") << false << false;
    }

    void gscInstalled()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, installed);
        QTemporaryDir scratch;
        const QString path = scratch.filePath(name);
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else if (!name.contains(QLatin1Char('/'))) {
            QVERIFY(TestHelpers::makeFile(path));
        }
        storeMadeUpPaths();
        OpenPage open(window);
        open.settle();

        // The path is set after settle(), because the Default box of this field is on and would
        // put the default back over it.
        open.child("kcfg_GSCPath")->setText(path);
        QCOMPARE(open.gscInstalled(), installed);
        QCOMPARE(open.child("gscStatusDisplay")->text(), installed ? QStringLiteral("Installed") : QStringLiteral("Incomplete"));
    }

    // The python column is looked up among the fakes for "fake-python" and in the scratch folder
    // otherwise. The typed columns are entered in the page without Apply, and an empty one leaves
    // the field alone. The expected column lists the message texts in order, without the final
    // error report that errorWarning announces. The venvMade column tells whether bin/python
    // exists afterwards, and installed what the status says in a row that expects messages.
    void setupStops_data()
    {
        QTest::addColumn<QString>("python");
        QTest::addColumn<QString>("typedPython");
        QTest::addColumn<QString>("typedVenv");
        QTest::addColumn<bool>("systemIndiWeb");
        QTest::addColumn<QByteArray>("fakeSwitch");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("errorWarning");
        QTest::addColumn<bool>("venvMade");
        QTest::addColumn<bool>("installed");

        const QString fake = QStringLiteral("fake-python");
        const QString typed = QStringLiteral("/typed");
        const QString pythonUnapplied = QStringLiteral("Please click apply after changing the System Python Path before installing.");
        const QString failed = QStringLiteral("The installation of the Virtual Environment for INDI WebManager has failed.  Here is the error information: ");
        QTest::newRow("unapplied python path") << fake << typed << QString() << false << QByteArray() << QStringList{pythonUnapplied} << false << false
                                               << false;
        QTest::newRow("unapplied venv path") << fake << QString() << typed << false << QByteArray()
                                             << QStringList{QStringLiteral(
                                                    "Please click apply after changing the INDI Web Manager VENV Path before installing.")}
                                             << false << false << false;
        // Both edits are pending, yet one message is expected: the Python path is checked first
        // and stops the setup.
        QTest::newRow("both unapplied") << fake << typed << typed << false << QByteArray() << QStringList{pythonUnapplied} << false << false << false;
        // An indi-web outside the environment folder satisfies the check too, so the setup stops
        // before it creates the folder.
        QTest::newRow("already installed") << fake << QString() << QString() << true << QByteArray()
                                           << QStringList{QStringLiteral("INDI Web is already installed in the Selected Virtual Environment.")} << false
                                           << false << true;
        QTest::newRow("no python") << QStringLiteral("missing-python") << QString() << QString() << false << QByteArray()
                                   << QStringList{QStringLiteral(
                                          "Your system needs to have Python installed.  Please install python using your system package manager, an "
                                          "official Python Installer, or homebrew, and update the System Python Setting above.")}
                                   << false << false << false;
        QTest::newRow("venv fails") << fake << QString() << QString() << false << QByteArray("FAKE_VENV_FAIL=1") << QStringList{failed} << true << false
                                    << false;
        // The file exists, so it gets past the check for a missing Python and fails only when it
        // is started.
        QTest::newRow("python cannot start") << QStringLiteral("not-executable") << QString() << QString() << false << QByteArray() << QStringList{failed}
                                             << true << false << false;
        QTest::newRow("no pip") << fake << QString() << QString() << false << QByteArray("FAKE_VENV_NO_PIP=1")
                                << QStringList{QStringLiteral(
                                       "Cannot find pip in your INDIWeb Manager VENV Directory. Please install pip, or put a symlink to pip in there.")}
                                << false << true << false;
        // The environment was made and pip was there, so the folder stays although the setup
        // reports a failure.
        QTest::newRow("pip installs nothing") << fake << QString() << QString() << false << QByteArray("FAKE_PIP_NOTHING=1")
                                              << QStringList{QStringLiteral("indiweb install failure")} << false << true << false;
        QTest::newRow("success") << fake << QString() << QString() << false << QByteArray() << QStringList() << false << true << true;
    }

    void setupStops()
    {
        QFETCH(QString, python);
        QFETCH(QString, typedPython);
        QFETCH(QString, typedVenv);
        QFETCH(bool, systemIndiWeb);
        QFETCH(QByteArray, fakeSwitch);
        QFETCH(QStringList, expected);
        QFETCH(bool, errorWarning);
        QFETCH(bool, venvMade);
        QFETCH(bool, installed);

        QTemporaryDir scratch;
        QVERIFY(TestHelpers::makeFile(scratch.filePath(QStringLiteral("not-executable"))));
        const QString pythonPath = python == QLatin1String("fake-python") ? fakes + python : scratch.filePath(python);
        const QString venv = scratch.filePath(QStringLiteral("venv"));
        storeInstallerPaths(pythonPath, venv);
        if (systemIndiWeb) {
            QVERIFY(TestHelpers::makeFile(ExternalPrograms::systemIndiWeb));
        }
        // The guard removes the file on every way out of the function, including the early return
        // of a failed QVERIFY or QCOMPARE. In rows that never made the file the removal just
        // returns false.
        const auto removeSystemIndiWeb = qScopeGuard([] {
            QFile::remove(ExternalPrograms::systemIndiWeb);
        });
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the fake is started.
        const FakeSwitch fakeSwitchSet(fakeSwitch);

        OpenPage open(window);
        open.settle();
        QLineEdit *venvField = open.child("kcfg_INDIWebVENVPath");
        if (!typedPython.isEmpty()) {
            open.child("kcfg_SystemPython")->setText(typedPython);
        }
        if (!typedVenv.isEmpty()) {
            venvField->setText(typedVenv);
        }
        // Taken after the typing, so that rows that make no environment can show that the setup
        // left the colour alone.
        const QString venvStyle = venvField->styleSheet();

        // Messages from opening the page are dropped, so that the list holds what the click
        // causes.
        environment->messages.clear();
        open.child<QPushButton>("installRequirements")->click();
        // The progress window exists while steps run, so its absence marks the end. Rows that stop
        // at an early check pass here at once.
        QTRY_VERIFY_WITH_TIMEOUT(!open.page->findChild<InstallProgressDialog *>(), 30000);

        QStringList texts = TestHelpers::messageTexts(environment->messages);
        if (errorWarning) {
            QVERIFY(!texts.isEmpty());
            const MessageRequest warning = environment->messages.constLast();
            QCOMPARE(warning.icon, QMessageBox::Warning);
            QVERIFY(!warning.text.isEmpty());
            // The wording of the error report depends on the system, so it is only checked for
            // being a non-empty warning and is then taken off before the exact comparison.
            texts.removeLast();
        }
        QCOMPARE(texts, expected);
        for (const MessageRequest &request : std::as_const(environment->messages)) {
            QCOMPARE(request.title, QStringLiteral("Message"));
        }
        QCOMPARE(QFile::exists(venv + QStringLiteral("/bin/python")), venvMade);
        QCOMPARE(venvField->styleSheet(), venvMade ? pathStyle(true) : venvStyle);
        QVERIFY(!open.page->findChild<InstallProgressDialog *>());
        // An empty list of expected messages stands for the success row, where the colour is
        // checked as well.
        if (expected.isEmpty()) {
            QCOMPARE(open.child("installationStatusDisplay")->text(), QStringLiteral("Installed"));
            QCOMPARE(open.child("installationStatusDisplay")->styleSheet(), installedStyle);
        } else {
            QCOMPARE(open.child("installationStatusDisplay")->text(), installed ? QStringLiteral("Installed") : QStringLiteral("Incomplete"));
        }
    }

    // The step column is handed to the fake as FAKE_HANG. When the venv step hangs there is no
    // bin/python yet, while in the pip step the environment is already complete and stays.
    void cancelKillsStep_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<bool>("venvMade");
        QTest::newRow("venv") << QByteArray("venv") << false;
        QTest::newRow("pip") << QByteArray("pip") << true;
    }

    // Gone, or a zombie that nobody reaps: the child's parent was killed with it.
    static bool processEnded(qint64 pid)
    {
        // Signal 0 delivers nothing and only tests whether the process can be addressed. ESRCH
        // means that it does not exist.
        if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH) {
            return true;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray line = stat.readAll();
        // The state letter follows the program's name, which stands in parentheses and may itself
        // contain blanks or parentheses, so the last closing one is searched for. In "123 (sh) Z
        // 1" it is at index 7, and index 9 holds the Z.
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    }

    void cancelKillsStep()
    {
        QFETCH(QByteArray, step);
        QFETCH(bool, venvMade);
        QTemporaryDir scratch;
        const QString venv = scratch.filePath(QStringLiteral("venv"));
        storeInstallerPaths(fakes + QStringLiteral("fake-python"), venv);
        const FakeSwitch hang("FAKE_HANG=" + step);
        OpenPage open(window);
        open.settle();

        // Once the waiting step has said so in the window, press Cancel there.
        bool sawWaiting = false;
        bool wasModal = false;
        qint64 pid = 0;
        qint64 childPid = 0;
        QElapsedTimer sinceClick;
        QTimer watcher;
        watcher.setInterval(20);
        // The timer is connected and started before the click, because a modal window may keep
        // click() from returning, while timers go on firing in its event loop.
        connect(&watcher, &QTimer::timeout, this, [&]() {
            auto *progress = open.page->findChild<InstallProgressDialog *>();
            if (!progress) {
                return;
            }
            // The fake prints its own process number and that of its child: "waiting 123 456"
            // gives 123 and 456. Without a match both captures are empty and become 0.
            const auto match = QRegularExpression(QStringLiteral("waiting (\\d+) (\\d+)")).match(progress->output());
            sawWaiting = match.hasMatch();
            pid = match.captured(1).toLongLong();
            childPid = match.captured(2).toLongLong();
            // After ten seconds without the line Cancel is pressed anyway, so the test ends and
            // fails at sawWaiting instead of hanging.
            if (!sawWaiting && sinceClick.elapsed() < 10000) {
                return;
            }
            // Read before the click, because the window is no longer modal once it has closed.
            // Stopping the timer first keeps a second tick from clicking again.
            wasModal = QApplication::activeModalWidget() == progress;
            watcher.stop();
            progress->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        watcher.start();
        sinceClick.start();
        open.child<QPushButton>("installRequirements")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!open.page->findChild<InstallProgressDialog *>(), 30000);

        QVERIFY(sawWaiting);
        QVERIFY(wasModal);
        QVERIFY(sinceClick.elapsed() < 20000);
        // The step itself has ended, not just the window, and so has what it started.
        QVERIFY(pid > 0 && childPid > 0);
        QVERIFY(processEnded(pid));
        // The step must be gone together with the window, but its child may need a moment longer,
        // so this check is repeated for a while.
        QTRY_VERIFY(processEnded(childPid));
        QCOMPARE(TestHelpers::messageTexts(environment->messages), QStringList());
        QVERIFY(!open.page->findChild<InstallProgressDialog *>());
        QCOMPARE(QFile::exists(venv + QStringLiteral("/bin/python")), venvMade);
        QCOMPARE(open.child("installationStatusDisplay")->text(), QStringLiteral("Incomplete"));
    }

    void installGSCSendsToTerminal()
    {
        storeMadeUpPaths();
        OpenPage open(window);
        open.settle();
        open.child<QPushButton>("installGSC")->click();
        QCOMPARE(TestHelpers::messageTexts(environment->messages), QStringList{QStringLiteral("On Linux/FreeBSD, please install from the Terminal.")});
        QCOMPARE(environment->messages.constFirst().title, QStringLiteral("Message"));
        // isHidden() looks at the widget's own flag. isVisible() would also be false just because
        // a parent is not shown.
        QVERIFY(open.child<QProgressBar>("downloadProgress")->isHidden());
        QVERIFY(open.child<QPushButton>("gscInstallCancel")->isHidden());
    }

    // All paths are relative to the scratch folder. The path column is what the field holds before
    // the extraction, workingFolder is where unzip has to run, pathAfter is what the field holds
    // at the end, and removed is the one archive that has to be gone.
    void extractGSC_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("archives");
        QTest::addColumn<QString>("workingFolder");
        QTest::addColumn<QString>("pathAfter");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("installed");
        // Only the folder catalog is made by the test, so the gsc folder that leads to Installed
        // has to come from the extraction.
        QTest::newRow("plain folder") << QStringLiteral("catalog") << QStringList{QStringLiteral("catalog/gsc.zip")} << QStringLiteral("catalog")
                                      << QStringLiteral("catalog/gsc") << QStringLiteral("catalog/gsc.zip") << true;
        QTest::newRow("ends in gsc") << QStringLiteral("data/gsc") << QStringList{QStringLiteral("data/gsc.zip")} << QStringLiteral("data")
                                     << QStringLiteral("data/gsc") << QStringLiteral("data/gsc.zip") << true;
        // Unpacked beside the GSC folder, but tidied up as a folder of another name.
        QTest::newRow("ends in GSC") << QStringLiteral("data/GSC") << QStringList{QStringLiteral("data/gsc.zip"), QStringLiteral("data/GSC/gsc.zip")}
                                     << QStringLiteral("data") << QStringLiteral("data/GSC/gsc") << QStringLiteral("data/GSC/gsc.zip") << false;
    }

    void extractGSC()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, archives);
        QFETCH(QString, workingFolder);
        QFETCH(QString, pathAfter);
        QFETCH(QString, removed);
        QFETCH(bool, installed);
        QTemporaryDir scratch;
        QVERIFY(QDir().mkpath(scratch.filePath(path)));
        for (const QString &archive : std::as_const(archives)) {
            QVERIFY(TestHelpers::makeFile(scratch.filePath(archive)));
        }
        const QString log = scratch.filePath(QStringLiteral("unzip.log"));
        const FakeSwitch logSet("FAKE_UNZIP_LOG=" + QFile::encodeName(log));
        const QString realUnzip = ExternalPrograms::unzip;
        ExternalPrograms::unzip = fakes + QStringLiteral("fake-unzip");
        // The program's path is static and outlives this test, so it is put back even when a check
        // returns early. The saved copy is declared before the guard and therefore still exists
        // when the guard runs.
        const auto restore = qScopeGuard([&realUnzip] {
            ExternalPrograms::unzip = realUnzip;
        });
        storeMadeUpPaths();
        OpenPage open(window);
        open.settle();
        open.child("kcfg_GSCPath")->setText(scratch.filePath(path));

        QVERIFY(open.invoke("slotExtractGSC"));
        // The slot may return before unzip has finished. The removal of the archive is the sign
        // that the work is done.
        QTRY_VERIFY(!QFile::exists(scratch.filePath(removed)));

        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The fake logs its working folder and then its arguments, one per line. canonicalPath()
        // resolves links, as the temporary folder may be reached through one.
        QCOMPARE(lines, QStringList({QDir(scratch.filePath(workingFolder)).canonicalPath(), QStringLiteral("-ao"), QStringLiteral("gsc.zip")}));
        QCOMPARE(open.child("kcfg_GSCPath")->text(), scratch.filePath(pathAfter));
        for (const QString &archive : std::as_const(archives)) {
            QCOMPARE(QFile::exists(scratch.filePath(archive)), archive != removed);
        }
        QCOMPARE(open.child("gscStatusDisplay")->text(), installed ? QStringLiteral("Installed") : QStringLiteral("Incomplete"));
        QVERIFY(open.child<QProgressBar>("downloadProgress")->isHidden());
    }
};

// The macro supplies main() with a QApplication, which the widgets need. The moc output is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(OpsConfigurationTest)
#include "opsconfigurationtest.moc"
