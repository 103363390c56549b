// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "mainwindowtabstops.h"
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QTest>

using namespace Qt::StringLiterals;

// The main window's form, built on a plain QMainWindow.
class MainWindowFormTest : public QObject
{
    Q_OBJECT

    struct Form
    {
        QMainWindow window;
        Ui::MainWindow ui;
        Form()
        {
            ui.setupUi(&window);
        }
    };

private Q_SLOTS:
    // Where a widget has a tooltip, What's This mode shows the same text; two host
    // widgets keep their own copy, which differs only in the blanks after full stops.
    void whatsThisFollowsTooltip()
    {
        Form form;
        const QStringList ownCopy = {u"ipInformation"_s, u"ipListDisplay"_s};
        auto singleBlanks = [](QString text) {
            return text.replace(u".  "_s, u". "_s);
        };
        const auto widgets = form.window.findChildren<QWidget *>();
        int withTooltip = 0;
        for (const QWidget *widget : widgets) {
            if (widget->toolTip().isEmpty()) {
                continue;
            }
            ++withTooltip;
            const QString name = widget->objectName();
            if (ownCopy.contains(name)) {
                QVERIFY2(widget->whatsThis() != widget->toolTip(), qPrintable(name));
                QCOMPARE(singleBlanks(widget->whatsThis()), singleBlanks(widget->toolTip()));
            } else {
                QVERIFY2(widget->whatsThis() == widget->toolTip(), qPrintable(name));
            }
        }
        QVERIFY(withTooltip > ownCopy.size());
    }

    // The line edits only show what the program found out, and so does the log, whose
    // text can still be selected with the mouse and the keyboard.
    void displaysAreReadOnly()
    {
        Form form;
        const auto edits = form.window.findChildren<QLineEdit *>();
        QVERIFY(!edits.isEmpty());
        for (const QLineEdit *edit : edits) {
            QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
        }
        QVERIFY(form.ui.webManagerLog->isReadOnly());
        QCOMPARE(form.ui.webManagerLog->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QVERIFY(form.ui.webManagerLog->tabChangesFocus());
    }

    // Every action of the form can be reached from the window's menu bar.
    void everyActionIsInAMenu()
    {
        Form form;
        QCOMPARE(form.window.menuBar(), form.ui.menuBar);
        QCOMPARE(form.window.centralWidget(), form.ui.centralWidget);
        QList<QAction *> reachable;
        const auto menus = form.ui.menuBar->actions();
        for (const QAction *menuAction : menus) {
            QVERIFY(menuAction->menu());
            reachable += menuAction->menu()->actions();
        }
        const auto actions = form.window.findChildren<QAction *>(Qt::FindDirectChildrenOnly);
        QVERIFY(!actions.isEmpty());
        for (QAction *action : actions) {
            QVERIFY2(reachable.contains(action), qPrintable(action->objectName()));
        }
    }

    // The Tab stops that the form sets, whatever else builds the window.
    void focusOrder()
    {
        Form form;
        QStringList chain;
        for (QWidget *widget = form.window.nextInFocusChain(); widget != &form.window; widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"_s))
                chain << widget->objectName();
        }
        QCOMPARE(chain, mainWindowTabStops());
    }

    // Hiding, showing, the log area and its clearing are the window's own code: the form
    // wires none of them, so that nothing runs twice or in the wrong order.
    void formLeavesHidingAndLogAreaToTheWindow()
    {
        Form form;
        form.window.show();
        form.ui.actionHIde_Window->trigger();
        QVERIFY(!form.window.isHidden());
        form.ui.logViewer->hide();
        form.ui.showLog->setChecked(true);
        QVERIFY(form.ui.logViewer->isHidden());
        form.window.hide();
        form.ui.actionMain_Window->trigger();
        QVERIFY(form.window.isHidden());
        form.ui.webManagerLog->setPlainText(u"2026-01-01T10:00:00:  started"_s);
        form.ui.clearLog->click();
        QVERIFY(!form.ui.webManagerLog->toPlainText().isEmpty());
    }

    // Rows 2 and 6 and columns 2 and 3 hold nothing and take no space.
    void emptyGridCellsTakeNoSpace()
    {
        Form form;
        QGridLayout *grid = form.ui.gridLayout_2;
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->columnCount(), 5);
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            QVERIFY(row != 2 && row != 6);
            QVERIFY(column + columnSpan <= 2 || column == 4);
        }
        for (int column : {2, 3}) {
            QCOMPARE(grid->columnMinimumWidth(column), 0);
            QCOMPARE(grid->columnStretch(column), 0);
        }
        for (int row : {2, 6}) {
            QCOMPARE(grid->rowMinimumHeight(row), 0);
            QCOMPARE(grid->rowStretch(row), 0);
        }

        form.window.show();
        grid->activate();
        QCOMPARE(grid->cellRect(0, 4).left() - grid->cellRect(0, 1).right() - 1, grid->horizontalSpacing());
        QCOMPARE(grid->cellRect(3, 1).top(), grid->cellRect(1, 1).bottom() + 1);
        QCOMPARE(grid->cellRect(7, 1).top(), grid->cellRect(5, 1).bottom() + 1);
    }
};

QTEST_MAIN(MainWindowFormTest)
#include "mainwindowformtest.moc"
