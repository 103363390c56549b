/*
 * Checks the widget tree that uic generates for the main window: object names and classes, layout
 * contents and spacing, selected properties, menus, tab order and the few behaviours wired up
 * inside the form itself. The test slots build a fresh Form, so text or check states changed by
 * one test never reach another. Table-driven tests come in pairs: the slot ending in _data fills
 * rows, and Qt Test then runs its partner once per row, which reads the columns back with QFETCH.
 * Objects are looked up by name in those tests and through the ui pointers elsewhere, so renaming
 * something in the form breaks rows here as well as code that uses the pointer.
 */
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// The main window's form, built on a plain QMainWindow.
class MainWindowFormTest : public QObject
{
    Q_OBJECT

    struct Form
    {
        // Owns the widget tree: what setupUi creates hangs below this window and is deleted with
        // it. The ui member holds plain pointers into that tree, so they are valid only as long as
        // the Form lives.
        QMainWindow window;
        Ui::MainWindow ui;
        Form()
        {
            // Besides creating the children, this names the window itself and makes the form's own
            // signal connections. The name lookups and the show, hide and clear tests depend on
            // that, since the tests connect nothing themselves.
            ui.setupUi(&window);
        }
    };

    // One entry per layout item: the object name, with the cell and span for grids.
    static QStringList describeItems(QLayout *layout)
    {
        // Entries follow the layout's item index. In a box layout that is the visual order; in a
        // grid it is the order of insertion, which is why layoutContents sorts grid results before
        // comparing.
        QStringList items;
        auto *grid = qobject_cast<QGridLayout *>(layout);
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            // A layout item is a widget, a nested layout or a spacer. Spacers have no object name,
            // so this default stays in place when neither branch below applies.
            QString name = QStringLiteral("spacer");
            if (item->widget())
                name = item->widget()->objectName();
            else if (item->layout())
                name = item->layout()->objectName();
            // The suffix is row, column, row span, column span. INDILogo@0,0,5,1 starts in the top
            // left cell and covers rows 0 to 4 of one column. Box layouts get the bare name.
            if (grid) {
                int row, column, rowSpan, columnSpan;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                name += QStringLiteral("@%1,%2,%3,%4").arg(row).arg(column).arg(rowSpan).arg(columnSpan);
            }
            items << name;
        }
        return items;
    }

private Q_SLOTS:
    // Pairs object names with the class expected under that name. The spelling must match the form
    // exactly, odd capitals as in actionHIde_Window included, because the lookup is by exact name.
    void objectClasses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        const QList<std::pair<const char *, const char *>> objects = {
            {"MainWindow", "QMainWindow"},
            {"centralWidget", "QWidget"},
            {"menuBar", "QMenuBar"},
            {"menuTelvane", "QMenu"},
            {"menuView", "QMenu"},
            {"menuHelp", "QMenu"},
            {"actionAbout", "QAction"},
            {"actionPreferences", "QAction"},
            {"actionMain_Window", "QAction"},
            {"actionHIde_Window", "QAction"},
            {"actionWhat_s_This_2", "QAction"},
            {"actionINDI_Details", "QAction"},
            {"actionINDI_Forum", "QAction"},
            {"actionINDI_Web_Details", "QAction"},
            {"actionOS_X_Build_Script", "QAction"},
            {"actionINDI_Clients", "QAction"},
            {"verticalLayout", "QVBoxLayout"},
            {"gridLayout_2", "QGridLayout"},
            {"horizontalLayout_7", "QHBoxLayout"},
            {"horizontalLayout_4", "QHBoxLayout"},
            {"horizontalLayout_5", "QHBoxLayout"},
            {"horizontalLayout_6", "QHBoxLayout"},
            {"horizontalLayout_9", "QHBoxLayout"},
            {"horizontalLayout_2", "QHBoxLayout"},
            {"horizontalLayout", "QHBoxLayout"},
            {"gridLayout", "QGridLayout"},
            {"verticalLayout_3", "QVBoxLayout"},
            {"verticalLayout_2", "QVBoxLayout"},
            {"INDILogo", "QLabel"},
            {"label_9", "QLabel"},
            {"label_10", "QLabel"},
            {"whatsThis", "QPushButton"},
            {"label_4", "QLabel"},
            {"statusDisplay", "QLineEdit"},
            {"label_5", "QLabel"},
            {"serverStatusDisplay", "QLineEdit"},
            {"displayWebManagerPath", "QLineEdit"},
            {"copyManagerToClipboard", "QPushButton"},
            {"displayINDIServerPath", "QLineEdit"},
            {"copyServerToClipboard", "QPushButton"},
            {"openWebManager", "QPushButton"},
            {"restartWebManager", "QPushButton"},
            {"stopWebManager", "QPushButton"},
            {"configureWebManager", "QPushButton"},
            {"profileBox", "QComboBox"},
            {"startINDIServer", "QPushButton"},
            {"stopINDIServer", "QPushButton"},
            {"configureINDIServer", "QPushButton"},
            {"label", "QLabel"},
            {"hostDisplay", "QLineEdit"},
            {"label_6", "QLabel"},
            {"ipInformation", "QLineEdit"},
            {"label_2", "QLabel"},
            {"portDisplay", "QLineEdit"},
            {"ipListDisplay", "QListWidget"},
            {"driversDisplay", "QListWidget"},
            {"showLog", "QPushButton"},
            {"logViewer", "QWidget"},
            {"webManagerLog", "QPlainTextEdit"},
            {"clearLog", "QPushButton"},
        };
        // The object name doubles as the row tag, so a failure report says which object is missing
        // or has the wrong class.
        for (const auto &[name, className] : objects)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className);
    }

    void objectClasses()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        Form form;
        // findChild searches below the window but does not return the window itself, so the
        // MainWindow row has to be resolved separately. Actions and layouts are found the same way
        // as widgets because they are QObjects in the same tree.
        QObject *object = name == form.window.objectName() ? &form.window : form.window.findChild<QObject *>(name);
        QVERIFY(object);
        // Compares the exact class name rather than testing with a cast, so replacing a widget by
        // a subclass that has its own meta-object fails here even though the subclass would still
        // work as a QPushButton or QLabel.
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    }

    void layoutContents_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("verticalLayout") << u"verticalLayout"_s << QStringList{u"gridLayout_2"_s, u"showLog"_s, u"logViewer"_s};
        // Rows 0 to 4 hold the logo beside the status and button rows; gridLayout starts at row 5
        // and spans three rows, so it ends level with the two lists in row 7. Moving an item in
        // the form means changing its cell here, and possibly the geometry checks in
        // emptyGridCellsTakeNoSpace.
        QTest::newRow("gridLayout_2") << u"gridLayout_2"_s
                                      << QStringList{
                                             u"INDILogo@0,0,5,1"_s,
                                             u"label_9@0,1,1,1"_s,
                                             u"horizontalLayout_7@0,4,1,1"_s,
                                             u"horizontalLayout_4@1,1,1,1"_s,
                                             u"horizontalLayout_5@1,4,1,1"_s,
                                             u"horizontalLayout_6@3,1,1,1"_s,
                                             u"horizontalLayout_9@3,4,1,1"_s,
                                             u"horizontalLayout_2@4,1,1,1"_s,
                                             u"horizontalLayout@4,4,1,1"_s,
                                             u"gridLayout@5,0,3,1"_s,
                                             u"verticalLayout_3@7,1,1,1"_s,
                                             u"driversDisplay@7,4,1,1"_s,
                                         };
        // This grid starts at row 1 and skips column 1 and row 4. The spacer below the port field
        // counts as an item too, so removing it from the form fails the row.
        QTest::newRow("gridLayout") << u"gridLayout"_s
                                    << QStringList{
                                           u"label@1,0,1,1"_s,
                                           u"hostDisplay@1,2,1,1"_s,
                                           u"label_6@2,0,1,1"_s,
                                           u"ipInformation@2,2,1,1"_s,
                                           u"label_2@3,0,1,1"_s,
                                           u"portDisplay@3,2,1,1"_s,
                                           u"spacer@5,2,1,1"_s,
                                       };
        QTest::newRow("horizontalLayout_7") << u"horizontalLayout_7"_s << QStringList{u"label_10"_s, u"whatsThis"_s};
        QTest::newRow("horizontalLayout_4") << u"horizontalLayout_4"_s << QStringList{u"label_4"_s, u"statusDisplay"_s};
        QTest::newRow("horizontalLayout_5") << u"horizontalLayout_5"_s << QStringList{u"label_5"_s, u"serverStatusDisplay"_s};
        QTest::newRow("horizontalLayout_6") << u"horizontalLayout_6"_s << QStringList{u"displayWebManagerPath"_s, u"copyManagerToClipboard"_s};
        QTest::newRow("horizontalLayout_9") << u"horizontalLayout_9"_s << QStringList{u"displayINDIServerPath"_s, u"copyServerToClipboard"_s};
        QTest::newRow("horizontalLayout_2") << u"horizontalLayout_2"_s
                                            << QStringList{u"openWebManager"_s, u"restartWebManager"_s, u"stopWebManager"_s, u"configureWebManager"_s};
        QTest::newRow("horizontalLayout") << u"horizontalLayout"_s
                                          << QStringList{u"profileBox"_s, u"startINDIServer"_s, u"stopINDIServer"_s, u"configureINDIServer"_s};
        QTest::newRow("verticalLayout_3") << u"verticalLayout_3"_s << QStringList{u"ipListDisplay"_s};
        QTest::newRow("verticalLayout_2") << u"verticalLayout_2"_s << QStringList{u"webManagerLog"_s, u"clearLog"_s};
    }

    // Box layouts in order; grid items by cell (their XML order follows the focus order).
    void layoutContents()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, items);
        Form form;
        auto *found = form.window.findChild<QLayout *>(layout);
        QVERIFY(found);
        QStringList actual = describeItems(found);
        // Both lists are sorted as whole strings, which drops the insertion order but keeps the
        // cell in the comparison, since the cell is part of each string. Box layouts skip this, so
        // a swapped pair of buttons fails.
        if (qobject_cast<QGridLayout *>(found)) {
            actual.sort();
            items.sort();
        }
        QCOMPARE(actual, items);
    }

    void layoutSpacingAndMargins_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("horizontalSpacing");
        QTest::addColumn<int>("verticalSpacing");
        QTest::addColumn<QMargins>("margins");
        // Nested layouts left at the style default have no margins of their own.
        QTest::newRow("verticalLayout") << u"verticalLayout"_s << 0 << 0 << QMargins(3, 3, 3, 3);
        // Horizontal and vertical spacing differ here. QGridLayout::spacing() returns -1 in that
        // case, so the test has to read the two values separately for grids.
        QTest::newRow("gridLayout_2") << u"gridLayout_2"_s << 10 << 0 << QMargins(0, 0, 0, 0);
        // QMargins takes left, top, right, bottom, so this row expects 10 pixels on the left only.
        QTest::newRow("horizontalLayout_7") << u"horizontalLayout_7"_s << 6 << 6 << QMargins(10, 0, 0, 0);
        QTest::newRow("horizontalLayout_4") << u"horizontalLayout_4"_s << 6 << 6 << QMargins(0, 0, 0, 0);
        QTest::newRow("horizontalLayout_5") << u"horizontalLayout_5"_s << 6 << 6 << QMargins(0, 0, 0, 0);
        QTest::newRow("horizontalLayout_6") << u"horizontalLayout_6"_s << 6 << 6 << QMargins(0, 0, 0, 0);
        QTest::newRow("horizontalLayout_9") << u"horizontalLayout_9"_s << 6 << 6 << QMargins(0, 0, 0, 0);
        QTest::newRow("horizontalLayout_2") << u"horizontalLayout_2"_s << 4 << 4 << QMargins(0, 0, 0, 0);
        QTest::newRow("horizontalLayout") << u"horizontalLayout"_s << 4 << 4 << QMargins(0, 0, 0, 0);
        QTest::newRow("gridLayout") << u"gridLayout"_s << 2 << 4 << QMargins(0, 0, 0, 0);
        QTest::newRow("verticalLayout_3") << u"verticalLayout_3"_s << 6 << 6 << QMargins(0, 0, 0, 0);
        QTest::newRow("verticalLayout_2") << u"verticalLayout_2"_s << 0 << 0 << QMargins(0, 0, 0, 0);
    }

    void layoutSpacingAndMargins()
    {
        QFETCH(QString, layout);
        QFETCH(int, horizontalSpacing);
        QFETCH(int, verticalSpacing);
        QFETCH(QMargins, margins);
        Form form;
        auto *found = form.window.findChild<QLayout *>(layout);
        QVERIFY(found);
        if (auto *grid = qobject_cast<QGridLayout *>(found)) {
            QCOMPARE(grid->horizontalSpacing(), horizontalSpacing);
            QCOMPARE(grid->verticalSpacing(), verticalSpacing);
        } else {
            // A box layout has a single spacing, so only the horizontal column is compared. The
            // box rows repeat the same number in the vertical column.
            QCOMPARE(found->spacing(), horizontalSpacing);
        }
        QCOMPARE(found->contentsMargins(), margins);
    }

    // The indexes follow the item order listed for verticalLayout in layoutContents_data: 0 is the
    // grid, 1 the showLog button, 2 the log area. With factors 1, 0 and 2 the button does not
    // compete for extra height and the log area is favoured over the grid. Inserting an item in
    // that layout shifts these indexes.
    void logAreaStretch()
    {
        Form form;
        QCOMPARE(form.ui.verticalLayout->stretch(0), 1);
        QCOMPARE(form.ui.verticalLayout->stretch(1), 0);
        QCOMPARE(form.ui.verticalLayout->stretch(2), 2);
    }

    // Each row names an object, one of its Qt properties and the expected value. The value must be
    // stored with the type the property reports, for example QSize for minimumSize and a string
    // for the port, which is text in a line edit.
    void properties_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        const QSize square(32, 32);
        QTest::newRow("title") << u"MainWindow"_s << "windowTitle"_ba << QVariant(u"Telvane"_s);
        // This is the size set by the form. The properties test does not show the window, so no
        // window manager gets a chance to change it.
        QTest::newRow("window size") << u"MainWindow"_s << "size"_ba << QVariant(QSize(770, 696));
        QTest::newRow("window policy") << u"MainWindow"_s << "sizePolicy"_ba
                                       << QVariant(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding));
        // The trailing space belongs to the label text and is compared too.
        QTest::newRow("host label") << u"label"_s << "text"_ba << QVariant(u"Host: "_s);
        QTest::newRow("port label") << u"label_2"_s << "text"_ba << QVariant(u"Port: "_s);
        QTest::newRow("host") << u"hostDisplay"_s << "text"_ba << QVariant(u"localhost"_s);
        QTest::newRow("port") << u"portDisplay"_s << "text"_ba << QVariant(u"8624"_s);
        QTest::newRow("status tooltip") << u"statusDisplay"_s << "toolTip"_ba
                                        << QVariant(u"This shows the current status of the INDI Web Manager.  It is either Offline or Online."_s);
        // Tooltip and What's This text of this field differ: two spaces follow "will display."
        // here, one in the next row. That is why both are spelled out and whatsThisFollowsTooltip
        // leaves the field out.
        QTest::newRow("info tooltip")
            << u"ipInformation"_s << "toolTip"_ba
            << QVariant(
                   u"<html><head/><body><p>This is where information about the currently selected host will display.  It shows the Interface name followed by the type of interface.</p></body></html>"_s);
        QTest::newRow("info what's this")
            << u"ipInformation"_s << "whatsThis"_ba
            << QVariant(
                   u"<html><head/><body><p>This is where information about the currently selected host will display. It shows the Interface name followed by the type of interface.</p></body></html>"_s);
        QTest::newRow("host list what's this")
            << u"ipListDisplay"_s << "whatsThis"_ba
            << QVariant(
                   u"<html><head/><body><p>These are the hostnames and IP Addresses on this computer that other clients can use to access the INDI Web Manager and INDI Server. You can test the connections by clicking one to see if it works. The green ones should be accessible anywhere on the local network. The blue ones have more limited accessibility.</p></body></html>"_s);
        QTest::newRow("drivers what's this") << u"driversDisplay"_s << "whatsThis"_ba
                                             << QVariant(u"The currently running drivers on the INDI Server.  This is updated once per second."_s);
        QTest::newRow("hide action") << u"actionHIde_Window"_s << "text"_ba << QVariant(u"HIde Window"_s);
        QTest::newRow("forum action") << u"actionINDI_Forum"_s << "text"_ba << QVariant(u"INDI Forum -- Get Help"_s);
        QTest::newRow("show log") << u"showLog"_s << "text"_ba << QVariant(u"Show INDI WebManager Log"_s);
        QTest::newRow("show log checkable") << u"showLog"_s << "checkable"_ba << QVariant(true);
        QTest::newRow("show log unchecked") << u"showLog"_s << "checked"_ba << QVariant(false);
        QTest::newRow("what's this button") << u"whatsThis"_s << "text"_ba << QVariant(u"?"_s);
        QTest::newRow("square minimum") << u"copyServerToClipboard"_s << "minimumSize"_ba << QVariant(square);
        QTest::newRow("square maximum") << u"configureINDIServer"_s << "maximumSize"_ba << QVariant(square);
        QTest::newRow("square no text") << u"restartWebManager"_s << "text"_ba << QVariant(QString());
        // 16777215 is Qt's QWIDGETSIZE_MAX, the default maximum, so the width is unlimited and
        // only the height is capped at 32, the same as the square buttons.
        QTest::newRow("open maximum") << u"openWebManager"_s << "maximumSize"_ba << QVariant(QSize(16777215, 32));
        QTest::newRow("profiles maximum") << u"profileBox"_s << "maximumSize"_ba << QVariant(QSize(16777215, 32));
        QTest::newRow("logo minimum") << u"INDILogo"_s << "minimumSize"_ba << QVariant(QSize(100, 100));
        // fromValue keeps the flag or enum type inside the QVariant. Passing an enum such as
        // QComboBox::AdjustToContents to the plain constructor would not preserve its type, and
        // the property reports the enum type.
        QTest::newRow("logo centred") << u"INDILogo"_s << "alignment"_ba << QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        QTest::newRow("address read-only") << u"displayWebManagerPath"_s << "readOnly"_ba << QVariant(true);
        QTest::newRow("log editable") << u"webManagerLog"_s << "readOnly"_ba << QVariant(false);
        QTest::newRow("log minimum") << u"webManagerLog"_s << "minimumSize"_ba << QVariant(QSize(100, 40));
        QTest::newRow("central policy") << u"centralWidget"_s << "sizePolicy"_ba
                                        << QVariant(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding));
        QTest::newRow("profiles adjust") << u"profileBox"_s << "sizeAdjustPolicy"_ba << QVariant::fromValue(QComboBox::AdjustToContents);
        QTest::newRow("profiles minimum length") << u"profileBox"_s << "minimumContentsLength"_ba << QVariant(12);
        QTest::newRow("host list policy") << u"ipListDisplay"_s << "sizePolicy"_ba
                                          << QVariant(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
        QTest::newRow("host list adjust") << u"ipListDisplay"_s << "sizeAdjustPolicy"_ba << QVariant::fromValue(QAbstractScrollArea::AdjustToContents);
        QTest::newRow("host list selection") << u"ipListDisplay"_s << "selectionMode"_ba << QVariant::fromValue(QAbstractItemView::SingleSelection);
        QTest::newRow("host list scroll") << u"ipListDisplay"_s << "autoScroll"_ba << QVariant(false);
        QTest::newRow("host list drop") << u"ipListDisplay"_s << "showDropIndicator"_ba << QVariant(false);
        QTest::newRow("host list resize") << u"ipListDisplay"_s << "resizeMode"_ba << QVariant::fromValue(QListView::Fixed);
        QTest::newRow("drivers adjust") << u"driversDisplay"_s << "sizeAdjustPolicy"_ba
                                        << QVariant::fromValue(QAbstractScrollArea::AdjustToContentsOnFirstShow);
        QTest::newRow("log area policy") << u"logViewer"_s << "sizePolicy"_ba << QVariant(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding));
    }

    void properties()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        Form form;
        // Same lookup as in objectClasses: the window is not among its own children, so its rows
        // need the direct pointer.
        QObject *object = name == form.window.objectName() ? &form.window : form.window.findChild<QObject *>(name);
        QVERIFY(object);
        // property() returns an invalid QVariant for a name the object does not know, so a
        // misspelled property fails the comparison instead of passing unnoticed.
        QCOMPARE(object->property(property.constData()), value);
    }

    void whatsThisFollowsTooltip()
    {
        Form form;
        // These two have What's This text of their own, which is checked by rows in
        // properties_data. Another widget given a separate text has to be added here, and the
        // count below lowered if it was compared before.
        const QStringList ownWhatsThis = {u"ipInformation"_s, u"ipListDisplay"_s};
        const auto widgets = form.window.findChildren<QWidget *>();
        int withTooltip = 0;
        for (QWidget *widget : widgets) {
            // findChildren also returns helper widgets that Qt creates inside the form's widgets.
            // Those without a tooltip are skipped here, as are labels and containers that have
            // none.
            if (widget->toolTip().isEmpty() || ownWhatsThis.contains(widget->objectName()))
                continue;
            ++withTooltip;
            QCOMPARE(widget->whatsThis(), widget->toolTip());
        }
        // Guards against an empty run: if the tooltips vanished from the form, the loop would
        // compare nothing and pass. The number excludes the two widgets skipped above and must
        // change when a tooltip is added or removed.
        QCOMPARE(withTooltip, 21);
    }

    // font() gives the effective font, in which attributes the form leaves unset come from the
    // inherited or default font. Only the bold, italic and underline traits are checked, so the
    // family and size are free to vary by platform.
    void openButtonFont()
    {
        Form form;
        const QFont font = form.ui.openWebManager->font();
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(font.italic());
        QVERIFY(!font.underline());
        QVERIFY(!form.ui.openWebManager->isFlat());
    }

    void menus()
    {
        Form form;
        // Turns a widget's actions into comparable text. Separators are written as "--" so that
        // their position is checked as well. For the menu bar the actions are those of its menus,
        // so the texts are the menu titles.
        auto texts = [](QWidget *widget) {
            QStringList result;
            for (QAction *action : widget->actions())
                result << (action->isSeparator() ? u"--"_s : action->text());
            return result;
        };
        // QMainWindow::menuBar() creates an empty bar when none is set, so a null check would
        // prove nothing. Comparing with the form's pointer shows that this bar is the one
        // installed.
        QCOMPARE(form.window.menuBar(), form.ui.menuBar);
        QCOMPARE(form.window.centralWidget(), form.ui.centralWidget);
        // The parentheses around the list are required: the preprocessor does not treat braces as
        // grouping, so the commas would otherwise split it into extra macro arguments.
        QCOMPARE(texts(form.ui.menuBar), (QStringList{u"Telvane"_s, u"View"_s, u"Help"_s}));
        // Ties the title to the object: the third entry must belong to menuHelp itself, not merely
        // to some menu called Help.
        QCOMPARE(form.ui.menuBar->actions().at(2), form.ui.menuHelp->menuAction());
        QCOMPARE(texts(form.ui.menuTelvane), (QStringList{u"About"_s, u"Preferences"_s}));
        QCOMPARE(texts(form.ui.menuView), (QStringList{u"Show Window"_s, u"HIde Window"_s}));
        QCOMPARE(texts(form.ui.menuHelp),
                 (QStringList{u"What's This?"_s,
                              u"--"_s,
                              u"INDI Details"_s,
                              u"INDI Forum -- Get Help"_s,
                              u"INDI Web Details"_s,
                              u"OS X Build Script"_s,
                              u"INDI Clients for this app"_s}));
        QCOMPARE(form.ui.actionAbout->parent(), &form.window);
        QVERIFY(form.window.findChildren<QToolBar *>().isEmpty());
        // Searches for the status bar instead of calling statusBar(), because that function would
        // create one and so change what is being tested.
        QVERIFY(!form.window.findChild<QStatusBar *>());
    }

    void focusOrder()
    {
        Form form;
        const QStringList expected = {
            u"whatsThis"_s,
            u"openWebManager"_s,
            u"restartWebManager"_s,
            u"stopWebManager"_s,
            u"configureWebManager"_s,
            u"driversDisplay"_s,
            u"profileBox"_s,
            u"startINDIServer"_s,
            u"stopINDIServer"_s,
            u"configureINDIServer"_s,
            u"hostDisplay"_s,
            u"portDisplay"_s,
            u"ipInformation"_s,
            u"displayWebManagerPath"_s,
            u"copyManagerToClipboard"_s,
            u"statusDisplay"_s,
            u"ipListDisplay"_s,
            u"serverStatusDisplay"_s,
            u"displayINDIServerPath"_s,
            u"copyServerToClipboard"_s,
            u"showLog"_s,
            u"webManagerLog"_s,
            u"clearLog"_s,
        };
        QStringList chain;
        // The focus chain is a ring through the window, so the walk starts after the window and
        // stops on coming back to it. It includes hidden widgets, so the log field and its button
        // are listed whether or not the log area is shown.
        for (QWidget *widget = form.window.nextInFocusChain(); widget != &form.window; widget = widget->nextInFocusChain()) {
            // Labels and containers that take no focus are in the chain too and are dropped here,
            // along with unnamed helpers and Qt's internal children, whose names start with "qt_".
            // What remains is the order in which the form's named widgets are linked.
            if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"_s))
                chain << widget->objectName();
        }
        QCOMPARE(chain, expected);
    }

    void windowActionsShowAndHide()
    {
        Form form;
        // A window that was never shown already counts as hidden, so without this call the first
        // check would pass even if the hide action did nothing.
        form.window.show();
        form.ui.actionHIde_Window->trigger();
        QVERIFY(form.window.isHidden());
        form.ui.actionMain_Window->trigger();
        QVERIFY(!form.window.isHidden());
    }

    // The address text and the checked button act as controls: they are set to non-default values
    // first, so a clear action that reached beyond the log would be noticed.
    void clearLogEmptiesOnlyTheLog()
    {
        Form form;
        form.ui.webManagerLog->setPlainText(u"2026-01-01T10:00:00:  started"_s);
        form.ui.ipInformation->setText(u"eth0"_s);
        form.ui.showLog->setChecked(true);
        // click() goes through the button's normal signals and does nothing on a disabled button,
        // so this also requires clearLog to be enabled in the form.
        form.ui.clearLog->click();
        QVERIFY(form.ui.webManagerLog->toPlainText().isEmpty());
        QCOMPARE(form.ui.ipInformation->text(), u"eth0"_s);
        QVERIFY(form.ui.showLog->isChecked());
        // isHidden() looks at the widget's own hidden state. isVisible() would be false here in
        // any case, because the window itself is not shown in this test.
        QVERIFY(!form.ui.logViewer->isHidden());
    }

    void showLogTogglesLogArea()
    {
        Form form;
        // setChecked emits toggled but not clicked, so these steps pass only if the log area
        // follows the check state rather than clicks. The button starts unchecked, as a row in
        // properties_data requires, so the first call is a real change.
        form.ui.showLog->setChecked(true);
        QVERIFY(!form.ui.logViewer->isHidden());
        form.ui.showLog->setChecked(false);
        QVERIFY(form.ui.logViewer->isHidden());
        // The button is unchecked at this point, so the click checks it and must bring the log
        // area back, as it would for a user.
        form.ui.showLog->click();
        QVERIFY(!form.ui.logViewer->isHidden());
    }

    // Rows 2 and 6 and columns 2 and 3 hold nothing and take no space.
    void emptyGridCellsTakeNoSpace()
    {
        Form form;
        QGridLayout *grid = form.ui.gridLayout_2;
        // The counts follow from the last occupied cells: gridLayout starts at row 5 and spans 3,
        // giving 8 rows, and the right-hand items sit in column 4, giving 5 columns.
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->columnCount(), 5);
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // Only the starting row is tested. An item may span an empty row: INDILogo covers row
            // 2 and gridLayout covers row 6, yet they start at rows 0 and 5.
            QVERIFY(row != 2 && row != 6);
            // An item must end within columns 0 and 1 or start in column 4. label_9 in column 1
            // with span 1 gives 2 and passes; widening it to span 2 would give 3 and fail.
            QVERIFY(column + columnSpan <= 2 || column == 4);
        }
        // A minimum size or stretch factor would give an empty column or row space even without
        // items, so both must be zero for the gaps measured below to hold.
        for (int column : {2, 3}) {
            QCOMPARE(grid->columnMinimumWidth(column), 0);
            QCOMPARE(grid->columnStretch(column), 0);
        }
        for (int row : {2, 6}) {
            QCOMPARE(grid->rowMinimumHeight(row), 0);
            QCOMPARE(grid->rowStretch(row), 0);
        }

        form.window.show();
        // Cell rectangles are meaningful only once the layout has been given a geometry, hence the
        // show() first. Activating the grid then applies any layout work still pending before the
        // rectangles are read.
        grid->activate();
        // QRect::right() is left + width - 1, so the free gap is left - right - 1. With column 1
        // ending at 399 and column 4 starting at 410, that is 10, the grid's horizontal spacing.
        // One spacing in total means the two empty columns add none of their own.
        QCOMPARE(grid->cellRect(0, 4).left() - grid->cellRect(0, 1).right() - 1, grid->horizontalSpacing());
        // The vertical spacing is 0, so row 3 must begin on the pixel right after row 1: a bottom
        // of 59 needs a top of 60. Any height taken by row 2 would push it further down.
        QCOMPARE(grid->cellRect(3, 1).top(), grid->cellRect(1, 1).bottom() + 1);
        // The same check across row 6. Cell (5, 1) holds no item of its own, but cellRect works
        // from the row and column, so its bottom edge is still that of row 5.
        QCOMPARE(grid->cellRect(7, 1).top(), grid->cellRect(5, 1).bottom() + 1);
    }
};

// Generates a main() that sets up the application object, which widgets need before they can be
// created, and then runs the private slots. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowFormTest)
#include "mainwindowformtest.moc"
