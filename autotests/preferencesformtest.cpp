/*
 * Builds each preference form with setupUi on an empty widget and compares the result with tables
 * written out by hand. The tables drive both tests: page() checks the layout as a whole, meaning
 * which widget sits in which grid cell, and widgets() checks class and properties of one widget
 * per data row. A change to a form, such as a moved row, a new widget or a reworded tooltip,
 * therefore needs the same change in its table. No settings are read or written, and each data row
 * builds a fresh form, so the rows do not affect one another.
 */
#include "ui_opsconfiguration.h"
#include "ui_opsmanager.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The bare forms of the two preference pages, built on plain widgets: the dialog binds
// and fills the widgets later, so these are the states it starts from.
class PreferencesFormTest : public QObject
{
    Q_OBJECT

    struct Cell
    {
        // The object name, by which widgets() finds the widget. The kcfg_ prefix is what
        // KConfigDialog goes by: the rest of the name must be that of a setting, so renaming such
        // a widget cuts its link to the store.
        QString name;
        // Compared with the exact class in the meta-object, so a subclass in its place fails the
        // test.
        QString className;
        // Row and column count from 0 in the form's grid. Only the starting cell is recorded, not
        // how many cells the widget spans.
        int row;
        int column;
        // Expected values by Qt property name. A property that is not listed goes unchecked, apart
        // from toolTip and whatsThis, which widgets() fills in.
        QVariantMap properties;
    };

    // The Ui object may go out of scope here because it only holds pointers: the widgets are
    // children of the returned widget and are deleted with it. Any page name other than
    // "configuration" builds the manager page.
    static std::unique_ptr<QWidget> buildPage(const QString &page)
    {
        auto widget = std::make_unique<QWidget>();
        if (page == u"configuration"_s) {
            Ui::OpsConfiguration ui;
            ui.setupUi(widget.get());
        } else {
            Ui::OpsManager ui;
            ui.setupUi(widget.get());
        }
        return widget;
    }

    static QVariantMap text(const QString &text)
    {
        return {{u"text"_s, text}};
    }
    // Only the read-only flag is expected; the text a line edit shows in the bare form is not
    // checked.
    static QVariantMap lineEdit(bool readOnly)
    {
        return {{u"readOnly"_s, readOnly}};
    }
    static QVariantMap checkBox(const QString &text, bool checked)
    {
        return {{u"text"_s, text}, {u"checked"_s, checked}};
    }
    // The tooltip doubles as the What's This text.
    static QVariantMap withTip(QVariantMap properties, const QString &tip)
    {
        // The map is taken by value, so the tip is added to a copy and the result can be nested
        // straight into a table entry.
        properties.insert(u"toolTip"_s, tip);
        properties.insert(u"whatsThis"_s, tip);
        return properties;
    }

    // Ordered by grid row: usually a label, then the field, then its Default box or a button. Only
    // row 4 goes past column 2, with the download's progress bar and cancel button. Row 8 is
    // unused, in step with page_data(). Names need care: the box beside kcfg_INDIServerPath is
    // kcfg_INDIServerDefault, without "Path", and the drivers row follows the same pattern.
    static QList<Cell> configurationPage()
    {
        const QString label = u"QLabel"_s, edit = u"QLineEdit"_s, box = u"QCheckBox"_s, button = u"QPushButton"_s;
        return {
            {u"label_7"_s, label, 0, 0, text(u"System Python Folder"_s)},
            {u"kcfg_SystemPython"_s, edit, 0, 1, lineEdit(true)},
            {u"kcfg_SystemPythonDefault"_s, box, 0, 2, checkBox(u"Default"_s, true)},
            {u"label_4"_s, label, 1, 0, text(u"indi-web VENV Folder"_s)},
            {u"kcfg_INDIWebVENVPath"_s, edit, 1, 1, lineEdit(true)},
            {u"kcfg_INDIWebVENVPathDefault"_s, box, 1, 2, checkBox(u"Default"_s, true)},
            {u"label_8"_s, label, 2, 0, text(u"Setup indi-web"_s)},
            {u"installationStatusDisplay"_s,
             edit,
             2,
             1,
             withTip(lineEdit(false),
                     u"Checks whether the indi-web package is installed in the selected virtual environment folder.  If the paths are incorrect, you can edit "
                     u"them and this check will automatically update.  You can click the install button to set up the virtual environment in the selected "
                     u"folder and install indi-web."_s)},
            {u"installRequirements"_s,
             button,
             2,
             2,
             withTip(text(u"Install"_s),
                     u"This install button is meant to set up the python virtual environment in the selected folder and install indi-web in that environment "
                     u"so that this program can run.  "_s)},
            {u"label_10"_s, label, 3, 0, text(u"GSC Path"_s)},
            {u"kcfg_GSCPath"_s, edit, 3, 1, lineEdit(true)},
            {u"kcfg_GSCPathDefault"_s, box, 3, 2, checkBox(u"Default"_s, true)},
            {u"label_9"_s, label, 4, 0, text(u"GSC (optional)"_s)},
            {u"gscStatusDisplay"_s,
             edit,
             4,
             1,
             withTip(lineEdit(false),
                     u"This check determines whether GSC data is installed on your computer.  Note that this does NOT check for the gsc executable.  GSC is "
                     u"used by the CCD Simulator to load fake stars to give a more realistic simulation."_s)},
            {u"installGSC"_s,
             button,
             4,
             2,
             withTip(text(u"Install"_s),
                     u"This button will install the GSC data on OS X systems at the desired path.  GSC data takes up about 300 MB of space.  This button only "
                     u"works on OS X because the gsc executable is also necessary to use gsc.  For OS X, it is included in the app bundle.  On Linux, you need "
                     u"to install GSC from the command line from the ppa."_s)},
            {u"downloadProgress"_s, u"QProgressBar"_s, 4, 3, withTip({{u"value"_s, 24}}, u"This shows the progress of the GSC download"_s)},
            {u"gscInstallCancel"_s, button, 4, 4, withTip(text(u"X"_s), u"This cancels the GSC download"_s)},
            {u"label"_s, label, 5, 0, text(u"INDI Prefix"_s)},
            {u"kcfg_INDIPrefix"_s, edit, 5, 1, lineEdit(true)},
            {u"kcfg_INDIPrefixDefault"_s, box, 5, 2, checkBox(u"Default"_s, true)},
            {u"label_11"_s, label, 6, 0, text(u"INDI Server Dir"_s)},
            {u"kcfg_INDIServerPath"_s, edit, 6, 1, lineEdit(true)},
            {u"kcfg_INDIServerDefault"_s, box, 6, 2, checkBox(u"Default"_s, true)},
            {u"label_12"_s, label, 7, 0, text(u"INDI Drivers Dir"_s)},
            {u"kcfg_INDIDriversPath"_s, edit, 7, 1, lineEdit(true)},
            {u"kcfg_INDIDriversDefault"_s, box, 7, 2, checkBox(u"Default"_s, true)},
            {u"label_13"_s, label, 9, 0, text(u"INDI Config Path"_s)},
            {u"kcfg_INDIConfigPath"_s, edit, 9, 1, lineEdit(true)},
            {u"kcfg_INDIConfigPathDefault"_s, box, 9, 2, checkBox(u"Default"_s, true)},
            {u"label_2"_s, label, 10, 0, text(u"GPhoto IOLIBS"_s)},
            {u"kcfg_GPhotoIOLIBS"_s, edit, 10, 1, lineEdit(true)},
            {u"kcfg_GPhotoIOLIBSDefault"_s, box, 10, 2, checkBox(u"Default"_s, true)},
            {u"label_3"_s, label, 11, 0, text(u"GPhoto CAMLIBS"_s)},
            {u"kcfg_GPhotoCAMLIBS"_s, edit, 11, 1, lineEdit(true)},
            {u"kcfg_GPhotoCAMLIBSDefault"_s, box, 11, 2, checkBox(u"Default"_s, true)},
        };
    }

    // Rows 3, 4, 8, 10 and 11 have no entry, in step with page_data(). The checked values are
    // those of the bare form, not the settings' defaults: the Auto Launch and Auto Hide boxes are
    // on here, while their settings start off. The two startup boxes have no kcfg_ prefix, so the
    // dialog does not tie them to a setting by name.
    static QList<Cell> managerPage()
    {
        const QString label = u"QLabel"_s, edit = u"QLineEdit"_s, box = u"QCheckBox"_s;
        // Built apart from the table because this box is also expected to be enabled, which the
        // checkBox() helper does not cover.
        QVariantMap launch = checkBox(u"Enable"_s, false);
        launch.insert(u"enabled"_s, true);
        return {
            {u"label"_s, label, 0, 0, text(u"Manager Hostname/IP"_s)},
            {u"kcfg_ManagerHostNameOrIP"_s, edit, 0, 1, lineEdit(true)},
            {u"label_2"_s, label, 1, 0, text(u"Custom Hostname/IP"_s)},
            {u"kcfg_CustomHostNameOrIP"_s, edit, 1, 1, lineEdit(false)},
            {u"label_3"_s, label, 2, 0, text(u"Manager Port Number"_s)},
            {u"kcfg_ManagerPortNumber"_s, edit, 2, 1, lineEdit(true)},
            {u"kcfg_ManagerPortNumberDefault"_s, box, 2, 2, checkBox(u"Default"_s, true)},
            {u"label_5"_s, label, 5, 0, text(u"Manager Log File"_s)},
            {u"kcfg_LogFilePath"_s, edit, 5, 1, lineEdit(true)},
            {u"kcfg_LogFilePathDefault"_s, box, 5, 2, checkBox(u"Default"_s, true)},
            {u"label_7"_s, label, 6, 0, text(u"Manager Log File"_s)},
            {u"kcfg_EnableWebManagerLogFile"_s, box, 6, 2, checkBox(u"Enable"_s, false)},
            {u"label_6"_s, label, 7, 0, text(u"Verbose Mode"_s)},
            {u"kcfg_EnableVerboseMode"_s, box, 7, 2, checkBox(u"Enable"_s, true)},
            {u"label_8"_s, label, 9, 0, text(u"Auto Launch Manager"_s)},
            {u"kcfg_AutoLaunchManager"_s, box, 9, 2, checkBox(u"Enable"_s, true)},
            {u"label_10"_s, label, 12, 0, text(u"Auto Hide Telvane"_s)},
            {u"kcfg_AutoHideTelvane"_s, box, 12, 2, checkBox(u"Enable"_s, true)},
            {u"label_9"_s, label, 13, 0, text(u"Start at System Startup"_s)},
            {u"launchAtStartup"_s,
             box,
             13,
             2,
             withTip(launch,
                     u"If enabled, this will create a startup file for Linux (service file in systemd) or OS X (plist file in Launch Agents) that will "
                     u"automatically launch Telvane on system startup.  If disabled, it will delete that startup file.  For Linux, it requires an admin "
                     u"password to do these things, but not on OS X.  "_s)},
            {u"startAtLoginLabel"_s, label, 14, 0, text(u"Start at login"_s)},
            {u"startAtLogin"_s,
             box,
             14,
             2,
             withTip(checkBox(u"Enable"_s, false),
                     u"If enabled, Telvane starts with its window hidden whenever you log in to the desktop, through an autostart entry in your own "
                     u"configuration folder. It needs no admin password and works on Wayland and in VNC sessions too."_s)},
        };
    }

    // Chooses by the same test as buildPage(), so a page name leads to the form and the table that
    // belong together. A third page would need a branch in both.
    static QList<Cell> cells(const QString &page)
    {
        return page == u"configuration"_s ? configurationPage() : managerPage();
    }

private Q_SLOTS:
    void page_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QSize>("size");
        // The rows of the grid that must hold nothing. They are listed apart from the tables, so a
        // cell entered there by mistake in both form and table still fails.
        QTest::addColumn<QList<int>>("emptyRows");
        // The size is the one the form gives its widget in setupUi, before any layout pass or
        // display.
        QTest::newRow("configuration") << u"configuration"_s << u"OpsConfiguration"_s << QSize(519, 472) << QList<int>{8};
        QTest::newRow("manager") << u"manager"_s << u"OpsManager"_s << QSize(513, 407) << QList<int>{3, 4, 8, 10, 11};
    }

    // One grid in one box holds every widget of the page, each in its own cell.
    void page()
    {
        QFETCH(QString, page);
        QFETCH(QString, objectName);
        QFETCH(QSize, size);
        QFETCH(QList<int>, emptyRows);
        const std::unique_ptr<QWidget> widget = buildPage(page);
        QCOMPARE(widget->objectName(), objectName);
        QCOMPARE(widget->size(), size);
        QCOMPARE(widget->windowTitle(), u"Dialog"_s);

        // Each step down the layout is checked before the next one uses it. If the only item in
        // the box were a widget instead of a layout, layout() would return null, the cast would
        // stay null and the QVERIFY on the grid would end the test.
        auto *box = qobject_cast<QVBoxLayout *>(widget->layout());
        QVERIFY(box);
        QCOMPARE(box->objectName(), u"verticalLayout"_s);
        QCOMPARE(box->count(), 1);
        auto *grid = qobject_cast<QGridLayout *>(box->itemAt(0)->layout());
        QVERIFY(grid);
        QCOMPARE(grid->objectName(), u"gridLayout"_s);

        // Every grid item becomes one string such as "label_7@0,0". Comparing the full lists
        // catches a missing, extra or moved widget at once, which looking up the expected names
        // alone would not.
        QStringList actual;
        QSet<int> usedRows;
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            // The spans are fetched because the call hands out all four values; they take no part
            // in the comparison.
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // Null for a spacer or a nested layout. Such an item is listed as "(not a widget)",
            // which matches no table entry, so it fails the comparison instead of crashing it.
            QWidget *item = grid->itemAt(i)->widget();
            actual << u"%1@%2,%3"_s.arg(item ? item->objectName() : u"(not a widget)"_s).arg(row).arg(column);
            usedRows.insert(row);
        }
        QStringList expected;
        for (const Cell &cell : cells(page))
            expected << u"%1@%2,%3"_s.arg(cell.name).arg(cell.row).arg(cell.column);
        // Both lists are sorted because the grid returns its items in the order they were added,
        // which need not be the order of the table.
        actual.sort();
        expected.sort();
        QCOMPARE(actual, expected);
        for (int row : std::as_const(emptyRows))
            QVERIFY2(!usedRows.contains(row), qPrintable(u"row %1"_s.arg(row)));
    }

    // One data row per widget, so a failure names its widget and the others are still tested. The
    // tag includes the page, as in "manager/label_2", because both forms use some of the same
    // object names.
    void widgets_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QVariantMap>("properties");
        for (const QString &page : {u"configuration"_s, u"manager"_s}) {
            for (const Cell &cell : cells(page))
                QTest::addRow("%s/%s", qPrintable(page), qPrintable(cell.name)) << page << cell.name << cell.className << cell.properties;
        }
    }

    // Widgets without a tooltip of their own have none at all: the dialog attaches the
    // settings' texts to the kcfg_ widgets.
    void widgets()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QVariantMap, properties);
        const std::unique_ptr<QWidget> widget = buildPage(page);
        // Searches the whole tree below the form and gives null when no widget has that name,
        // which the next line turns into a failure.
        auto *child = widget->findChild<QWidget *>(name);
        QVERIFY(child);
        QCOMPARE(QString::fromLatin1(child->metaObject()->className()), className);
        // Keeps a tip that withTip() has set and otherwise expects an empty one. The entry for
        // label_7 lists only its text, so here it gains an empty toolTip and whatsThis, and a
        // stray tip in the form would fail.
        properties.insert(u"toolTip"_s, properties.value(u"toolTip"_s, QString()));
        properties.insert(u"whatsThis"_s, properties.value(u"whatsThis"_s, QString()));
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            // An unknown property name yields an invalid QVariant, which does not equal the
            // expected value, so a misspelt key in a table fails instead of passing unnoticed.
            const QVariant actual = child->property(it.key().toLatin1().constData());
            QString shown;
            // The temporary QDebug writes into the string and is gone by the end of the statement,
            // so the message is complete when QVERIFY2 uses it. It gives the property's name and
            // both values, which a bare comparison would not show.
            QDebug(&shown) << it.key() << actual << "expected" << it.value();
            QVERIFY2(actual == it.value(), qPrintable(shown));
        }
    }
};

// The forms are real widgets, so the test needs the QApplication that this macro sets up.
QTEST_MAIN(PreferencesFormTest)
#include "preferencesformtest.moc"
