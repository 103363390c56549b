// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "mainwindowtabstops.h"
#include "mainwindowtestaccess.h"
#include "opsconfiguration.h"
#include "opsmanager.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include <KConfigDialog>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// What a screen reader and the keyboard meet in the window and the preferences pages.
class AccessibilityTest : public QObject
{
    Q_OBJECT

    TestEnvironment *environment = nullptr;
    std::unique_ptr<MainWindow> window;
    QPointer<KConfigDialog> dialog;

    // What a user can act on or read a value from, as opposed to labels and frames.
    static bool isControl(const QWidget *widget)
    {
        return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
            || qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
            || qobject_cast<const QProgressBar *>(widget);
    }

    // The controls of root itself, not those of the combo box's popup or of a child window.
    static QList<QWidget *> controls(QWidget *root)
    {
        QList<QWidget *> found;
        const auto widgets = root->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            // Qt's own helpers, such as the menu bar's overflow button, are Qt's to name.
            const bool internal = widget->objectName().startsWith(u"qt_"_s) || qobject_cast<const QComboBox *>(widget->parentWidget());
            if (isControl(widget) && widget->window() == root->window() && !internal) {
                found.append(widget);
            }
        }
        return found;
    }

    // The name a screen reader reads: the accessible name, else a label's whose buddy
    // the widget is, else the widget's own text.
    static QString spokenName(QWidget *widget)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
    }

    QWidget *root(const QString &which)
    {
        if (which == u"window"_s) {
            return window.get();
        }
        if (which == u"manager page"_s) {
            return dialog->findChild<OpsManager *>();
        }
        return dialog->findChild<OpsConfiguration *>();
    }

    static void roots_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("window") << u"window"_s;
        QTest::newRow("manager page") << u"manager page"_s;
        QTest::newRow("configuration page") << u"configuration page"_s;
    }

    // The web manager's and the INDI server's addresses: their text is there to be copied.
    static bool isAddress(const QWidget *widget)
    {
        return widget->objectName() == u"displayWebManagerPath"_s || widget->objectName() == u"displayINDIServerPath"_s;
    }

    // The object names that Tab visits, from the first stop to the last.
    static QStringList tabStops(QWidget *first)
    {
        QStringList visited;
        first->setFocus(Qt::TabFocusReason);
        QWidget *focused = QApplication::focusWidget();
        while (focused && !visited.contains(focused->objectName())) {
            visited << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        }
        return visited;
    }

    // The window active, with its log shown and the preferences out of the way, until
    // the test function ends.
    Ui::MainWindow *activeWindowWithLog()
    {
        auto *ui = MainWindowTestAccess::ui(*window);
        dialog->hide();
        window->activateWindow();
        ui->showLog->setChecked(true);
        if (!QTest::qWaitFor([this]() {
                return window->isActiveWindow();
            })) {
            qWarning("the window did not become active");
        }
        return ui;
    }

private Q_SLOTS:
    void cleanup()
    {
        MainWindowTestAccess::ui(*window)->showLog->setChecked(false);
        dialog->show();
    }

    void initTestCase()
    {
        environment = new TestEnvironment;
        window = std::make_unique<MainWindow>();
        MainWindowTestAccess::settle(*window);
        // Without a web manager installed the window opens the preferences itself.
        const auto dialogs = window->findChildren<KConfigDialog *>();
        QCOMPARE(dialogs.size(), 1);
        dialog = dialogs.first();
        // The pages apply their Default boxes once the dialog has filled them.
        QTest::qWait(200);
    }

    void cleanupTestCase()
    {
        window.reset();
        delete environment;
    }

    void everyControlHasAName_data()
    {
        roots_data();
    }

    // Eleven boxes all called "Default" say nothing: each name tells which one it is.
    void everyControlHasAName()
    {
        QFETCH(QString, which);
        const QList<QWidget *> found = controls(root(which));
        QVERIFY(found.size() > 10);
        QStringList unnamed;
        QMap<QString, QString> owners;
        for (QWidget *widget : found) {
            const QString name = spokenName(widget);
            const QString control = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
            if (name.isEmpty()) {
                unnamed << control;
            } else {
                QVERIFY2(!owners.contains(name), qPrintable(u"%1 and %2 are both \"%3\""_s.arg(owners.value(name), control, name)));
                owners.insert(name, control);
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    // Icon-only buttons are named from their tooltips; the copy buttons also say which address.
    void iconButtonsTakeTheirTooltipWords_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("start manager") << u"restartWebManager"_s << u"Starts the INDI Web Manager"_s;
        QTest::newRow("stop manager") << u"stopWebManager"_s << u"Stops the INDI Web Manager"_s;
        QTest::newRow("configure manager") << u"configureWebManager"_s << u"Configures the INDI Web Manager"_s;
        QTest::newRow("start server") << u"startINDIServer"_s << u"Starts the selected profile on the INDI Server"_s;
        QTest::newRow("stop server") << u"stopINDIServer"_s << u"Stops the INDI Server"_s;
        QTest::newRow("configure server") << u"configureINDIServer"_s << u"Opens the INDI Web Manager in your default browser"_s;
        QTest::newRow("restart driver") << u"restartDriver"_s << u"Restart Driver"_s;
        QTest::newRow("copy manager address") << u"copyManagerToClipboard"_s << u"Copy the INDI Web Manager address to the clipboard"_s;
        QTest::newRow("copy server address") << u"copyServerToClipboard"_s << u"Copy the INDI Server address to the clipboard"_s;
    }

    void iconButtonsTakeTheirTooltipWords()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        auto *widget = window->findChild<QAbstractButton *>(button);
        QVERIFY(widget);
        QVERIFY(widget->text().isEmpty());
        QCOMPARE(spokenName(widget), name);
    }

    void readOnlyValuesAreReadButNotTabStops_data()
    {
        roots_data();
    }

    // A field that only shows a value is read by the screen reader and selectable by
    // the mouse, but Tab passes it by; the addresses stay stops, for copying.
    void readOnlyValuesAreReadButNotTabStops()
    {
        QFETCH(QString, which);
        int values = 0;
        const auto edits = root(which)->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            const QString name = edit->objectName();
            // The path fields are read-only only while their Default box is on.
            const bool followsDefaultBox = name.startsWith(u"kcfg_"_s) && name != u"kcfg_ManagerHostNameOrIP"_s;
            if (!edit->isReadOnly() || followsDefaultBox) {
                continue;
            }
            ++values;
            QVERIFY2(bool(edit->focusPolicy() & Qt::TabFocus) == isAddress(edit), qPrintable(name));
            QVERIFY2(edit->focusPolicy() & Qt::ClickFocus, qPrintable(name));
            edit->setText(u"shown value"_s);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(edit);
            QCOMPARE(accessible->text(QAccessible::Value), u"shown value"_s);
            QVERIFY2(accessible->state().focusable, qPrintable(name));
        }
        QVERIFY(values >= 1);
    }

    // The warning that a path field shows for a missing path is a button inside the
    // field: Tab reaches it right after the field, and it says which field it is about.
    void lineEditButtonsAreTabStops()
    {
        int shown = 0;
        const auto fields = root(u"configuration page"_s)->findChildren<QLineEdit *>();
        for (QLineEdit *field : fields) {
            const auto buttons = field->findChildren<QToolButton *>();
            if (buttons.isEmpty() || !buttons.first()->isVisibleTo(field)) {
                continue;
            }
            ++shown;
            QToolButton *button = buttons.first();
            QVERIFY2(!QFileInfo::exists(field->text()), qPrintable(field->text()));
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QCOMPARE(field->nextInFocusChain(), button);
            QCOMPARE(spokenName(button), spokenName(field) + u": not found"_s);
        }
        // Most default paths lie in the scratch home, where nothing is installed.
        QVERIFY(shown >= 2);
    }

    void pageTabOrder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("manager page") << u"manager page"_s
                                      << QStringList{u"kcfg_CustomHostNameOrIP"_s,
                                                     u"kcfg_ManagerPortNumber"_s,
                                                     u"kcfg_ManagerPortNumberDefault"_s,
                                                     u"kcfg_LogFilePath"_s,
                                                     u"kcfg_LogFilePathDefault"_s,
                                                     u"kcfg_EnableWebManagerLogFile"_s,
                                                     u"kcfg_EnableVerboseMode"_s,
                                                     u"kcfg_ShowStatusRequestsInLog"_s,
                                                     u"kcfg_ShowAllDriverMessages"_s,
                                                     u"kcfg_AutoLaunchManager"_s,
                                                     u"kcfg_AutoHideTelvane"_s,
                                                     u"launchAtStartup"_s,
                                                     u"startAtLogin"_s};
        QTest::newRow("configuration page") << u"configuration page"_s << QStringList{u"kcfg_SystemPython"_s,    u"kcfg_SystemPythonDefault"_s,
                                                                                      u"kcfg_INDIWebVENVPath"_s, u"kcfg_INDIWebVENVPathDefault"_s,
                                                                                      u"installRequirements"_s,  u"kcfg_GSCPath"_s,
                                                                                      u"kcfg_GSCPathDefault"_s,  u"installGSC"_s,
                                                                                      u"kcfg_INDIPrefix"_s,      u"kcfg_INDIPrefixDefault"_s,
                                                                                      u"kcfg_INDIServerPath"_s,  u"kcfg_INDIServerDefault"_s,
                                                                                      u"kcfg_INDIDriversPath"_s, u"kcfg_INDIDriversDefault"_s,
                                                                                      u"kcfg_INDIConfigPath"_s,  u"kcfg_INDIConfigPathDefault"_s,
                                                                                      u"kcfg_GPhotoIOLIBS"_s,    u"kcfg_GPhotoIOLIBSDefault"_s,
                                                                                      u"kcfg_GPhotoCAMLIBS"_s,   u"kcfg_GPhotoCAMLIBSDefault"_s};
    }

    // Row by row, each field before its Default box; the status fields only show values.
    // The warnings inside the path fields, which depend on what this machine has, are
    // checked above.
    void pageTabOrder()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, stops);
        QWidget *page = root(which);
        QStringList chain;
        for (QWidget *widget = page->nextInFocusChain(); widget != page; widget = widget->nextInFocusChain()) {
            const bool inField = qobject_cast<QLineEdit *>(widget->parentWidget());
            if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page) && !inField) {
                chain << widget->objectName();
            }
        }
        QCOMPARE(chain, stops);
    }

    // Left column, web manager, INDI server, log: as the window shows them.
    void tabOrderFollowsLayout_data()
    {
        QTest::addColumn<bool>("serverRuns");
        QTest::newRow("server stopped") << false;
        QTest::newRow("server running, a driver selected") << true;
    }

    // A disabled control is no stop: the profile box while the server runs, the restart
    // of a driver while none is selected.
    void tabOrderFollowsLayout()
    {
        QFETCH(bool, serverRuns);
        auto *ui = activeWindowWithLog();
        QStringList expected = mainWindowTabStops();
        if (serverRuns) {
            ObservatoryState state = window->observatory().state();
            state.serverRunning = true;
            state.drivers = QStringList{u"CCD Simulator"_s};
            ObservatoryTestAccess::publish(window->observatory(), state);
            ui->driversDisplay->setCurrentRow(0);
            expected.removeAll(u"profileBox"_s);
        } else {
            expected.removeAll(u"restartDriver"_s);
        }
        QCOMPARE(tabStops(ui->displayWebManagerPath), expected);
        ObservatoryTestAccess::publish(window->observatory(), ObservatoryState());
    }

    // Typing into the log changes nothing, Tab goes on to "Clear Log", and its text can
    // still be selected and copied with the keyboard.
    void logRefusesTypingAndTabLeavesIt()
    {
        QPlainTextEdit *log = activeWindowWithLog()->webManagerLog;
        log->setPlainText(u"2026-01-01T10:00:00:  started"_s);
        log->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), log);

        QTest::keyClicks(log, u"TYPED BY USER"_s);
        QTest::keyClick(log, Qt::Key_Return);
        QTest::keyClick(log, Qt::Key_Backspace);
        QCOMPARE(log->toPlainText(), u"2026-01-01T10:00:00:  started"_s);

        QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"2026-01-01T10:00:00:  started"_s);

        QTest::keyClick(log, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), MainWindowTestAccess::ui(*window)->clearLog);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibilitytest.moc"
