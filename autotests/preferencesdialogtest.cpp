// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "mainwindowtestaccess.h"
#include "opsconfiguration.h"
#include "opsmanager.h"
#include "testenvironment.h"
#include "testhelpers.h"

#include <KConfigDialog>
#include <KPageWidget>
#include <KPageWidgetModel>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWhatsThis>

namespace
{
// Icons made separately cannot be compared as objects, so the tests compare the pixels they paint
// at 32 x 32.
QImage rendered(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

// A bare file goes through QIcon as well, so it is scaled like a page's icon and the two images
// can match pixel for pixel.
QImage rendered(const QString &path)
{
    return rendered(QIcon(path));
}
}

// Each case builds its own main window and opens the dialog from it, but Options is shared by the
// whole process. What one case stores is still there for the next unless init() resets it.
class PreferencesDialogTest : public QObject
{
    Q_OBJECT

private:
    // Owned by this class: made in initTestCase() and deleted in cleanupTestCase().
    TestEnvironment *environment = nullptr;

    // The log keeps growing, so a single count means little. Callers take it before and after an
    // action and compare the two.
    static int welcomes(MainWindow &window)
    {
        return TestHelpers::logText(window).count(QLatin1String("Welcome to Telvane 1.8"));
    }

    // The dialog's pages are read from the model of its page widget, top level only, in row order:
    // 0 is the manager page and 1 the configuration page, as the pages() case checks. The argument
    // tells this helper from the test slot of the same name.
    static QList<KPageWidgetItem *> pages(KConfigDialog *dialog)
    {
        auto *model = qobject_cast<KPageWidgetModel *>(dialog->findChild<KPageWidget *>()->model());
        QList<KPageWidgetItem *> items;
        for (int row = 0; row < model->rowCount(); ++row) {
            items.append(model->item(model->index(row, 0)));
        }
        return items;
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        // Keep the loopback port of the environment: with its Default box on, the
        // manager page would put the default port in.
        Options::setManagerPortNumberDefault(false);
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    // Runs before each data row too. Without it the host "edited-1" stored by one row of
    // applyAndOkUpdateSettings() would still be set in the next, where typing "edited-1" again
    // would be no change and Apply would stay disabled.
    void init()
    {
        Options::setCustomHostNameOrIP(QString());
    }

    void everyCallOpensANewDialog()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // A QPointer turns null when its dialog is deleted, so checking the first one after the
        // second has opened shows that both live at once.
        QPointer<KConfigDialog> first = TestHelpers::openPreferences(window);
        QPointer<KConfigDialog> second = TestHelpers::openPreferences(window);
        QVERIFY(first);
        QVERIFY(second);
        QVERIFY(first != second);
        QVERIFY(first->isVisible());
        QVERIFY(second->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(second->objectName(), QStringLiteral("Preferences Dialog"));
        // Separate page objects show that the second dialog was built anew and does not borrow the
        // first one's widgets.
        QVERIFY(first->findChild<OpsManager *>() != second->findChild<OpsManager *>());
    }

    // On a 800 x 480 screen, less a panel and a title bar, the pages scroll.
    void fitsSmallScreen()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        KConfigDialog *dialog = TestHelpers::openPreferences(window);
        QVERIFY(dialog);
        const auto *configuration = dialog->findChild<OpsConfiguration *>();
        QVERIFY(configuration);
        QTRY_VERIFY(dialog->isVisible());
        // The larger of hint and explicit minimum, taken for width and height apart: 600 x 300 and
        // 500 x 350 would give 600 x 350.
        const QSize minimum = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        QVERIFY2(minimum.width() <= 800 && minimum.height() <= 414, qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
        // The page must be taller than the smallest dialog; otherwise nothing would need to scroll
        // and the scroll bar check further down would prove nothing.
        QVERIFY(minimum.height() < configuration->sizeHint().height());

        // Where there is room, the page shows whole; else it scrolls.
        dialog->setCurrentPage(pages(dialog).at(1));
        // A scroll area puts its widget inside a viewport, so the first parent is the viewport and
        // the second is the scroll area.
        auto *scroll = qobject_cast<QScrollArea *>(configuration->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->isVisible());
        // The dialog takes at most 90 % of the screen: on a small one the page, with
        // the dialog around it, cannot show whole.
        const QSize room = dialog->screen()->availableGeometry().size() * 0.9;
        // The size the dialog needs to show the page whole: the page's hint plus all that
        // surrounds the viewport. With a hint of 519 x 472, a dialog of 700 x 500 and a viewport
        // of 500 x 400, that is 719 x 572.
        const QSize page = configuration->sizeHint() + dialog->size() - scroll->viewport()->size();
        const bool roomForPage = room.width() >= page.width() && room.height() >= page.height();
        if (roomForPage) {
            QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        }
        // At its minimum size the dialog must scroll on any screen, so this part runs whether or
        // not the whole page had room.
        dialog->resize(minimum);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The skip stands last because QSKIP leaves the function: the checks that hold on every
        // screen have run by then.
        if (!roomForPage) {
            QSKIP(qPrintable(
                QStringLiteral("no room for the whole page (%1 x %2) on this screen: its scroll bar was not checked").arg(page.width()).arg(page.height())));
        }
    }

    // The two rows sit on either side of the limit: a window lightness of 99 takes the dark
    // variant of the icon, 100 the plain one.
    void pages_data()
    {
        QTest::addColumn<int>("lightness");
        QTest::addColumn<QString>("configurationIcon");
        QTest::newRow("dark background, 99") << 99 << QStringLiteral(":/media/icons/configure-dark.svg");
        QTest::newRow("light background, 100") << 100 << QStringLiteral(":/media/icons/configure.svg");
    }

    void pages()
    {
        QFETCH(int, lightness);
        QFETCH(QString, configurationIcon);
        // Without telling the two glyphs apart, the comparison below says nothing.
        QVERIFY(rendered(QStringLiteral(":/media/icons/configure-dark.svg")) != rendered(QStringLiteral(":/media/icons/configure.svg")));

        MainWindow window;

        MainWindowTestAccess::settle(window);
        // The palette is changed before the dialog opens, because the expected icon depends on the
        // window's background. Hue and saturation are 0, which leaves a grey with just the row's
        // lightness.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, lightness));
        window.setPalette(palette);
        KConfigDialog *dialog = TestHelpers::openPreferences(window);
        QVERIFY(dialog);

        const QList<KPageWidgetItem *> items = pages(dialog);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->name(), QStringLiteral("Web Manager Options"));
        QCOMPARE(items[1]->name(), QStringLiteral("Configuration Options"));
        QVERIFY(items[0]->header().isEmpty());
        QVERIFY(items[1]->header().isEmpty());
        QCOMPARE(rendered(items[0]->icon()), rendered(QStringLiteral(":/media/images/indi_logo.png")));
        QCOMPARE(rendered(items[1]->icon()), rendered(configurationIcon));
        QCOMPARE(dialog->currentPage(), items[0]);

        QVERIFY(items[0]->widget()->findChild<OpsManager *>());
        // The configuration page lies inside a scroll area, so it is looked for among all
        // descendants of the page item's widget, not as the widget itself.
        bool configurationPage = false;
        const auto widgets = items[1]->widget()->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            configurationPage = configurationPage || dynamic_cast<OpsConfiguration *>(widget);
        }
        QVERIFY(configurationPage);
    }

    // updateSettings is seen by what it does: each run logs the welcome block, and
    // its host list shows the custom host that the dialog stored before it.
    void applyAndOkUpdateSettings_data()
    {
        // The buttons pressed in turn, the number of updateSettings runs they must cause in total,
        // and whether the dialog is still open afterwards.
        QTest::addColumn<QList<QDialogButtonBox::StandardButton>>("presses");
        QTest::addColumn<int>("updates");
        QTest::addColumn<bool>("open");
        using Buttons = QList<QDialogButtonBox::StandardButton>;
        QTest::newRow("Apply") << Buttons{QDialogButtonBox::Apply} << 1 << true;
        QTest::newRow("Apply twice") << Buttons{QDialogButtonBox::Apply, QDialogButtonBox::Apply} << 2 << true;
        QTest::newRow("OK") << Buttons{QDialogButtonBox::Ok} << 1 << false;
        QTest::newRow("Apply, then OK") << Buttons{QDialogButtonBox::Apply, QDialogButtonBox::Ok} << 2 << false;
        QTest::newRow("Cancel") << Buttons{QDialogButtonBox::Cancel} << 0 << false;
    }

    void applyAndOkUpdateSettings()
    {
        QFETCH(QList<QDialogButtonBox::StandardButton>, presses);
        QFETCH(int, updates);
        QFETCH(bool, open);

        MainWindow window;

        MainWindowTestAccess::settle(window);
        Ui::MainWindow *ui = MainWindowTestAccess::ui(window);
        const int welcomesBefore = welcomes(window);
        QPointer<KConfigDialog> dialog = TestHelpers::openPreferences(window);
        QVERIFY(dialog);

        // Kept for the Cancel row, where the typed host must not reach the store.
        const QString before = Options::customHostNameOrIP();
        int edit = 0;
        // The counter gives each press a new host, "edited-1" and then "edited-2", so the second
        // press also finds a change to store.
        for (auto which : presses) {
            // Apply is only enabled while there is something to store.
            const QString host = QStringLiteral("edited-%1").arg(++edit);
            dialog->findChild<QLineEdit *>(QStringLiteral("kcfg_CustomHostNameOrIP"))->setText(host);
            QVERIFY(dialog->button(which)->isEnabled());
            const int welcomesBeforePress = welcomes(window);
            dialog->button(which)->click();
            MainWindowTestAccess::settle(window);
            // Cancel is left out here; the totals after the loop check that it logged nothing and
            // stored nothing.
            if (which != QDialogButtonBox::Cancel) {
                QCOMPARE(welcomes(window), welcomesBeforePress + 1);
                QVERIFY(!ui->ipListDisplay->findItems(host, Qt::MatchContains).isEmpty());
            }
        }

        QCOMPARE(welcomes(window) - welcomesBefore, updates);
        // The last host typed wins: "Apply, then OK" ends with "edited-2". For Cancel the counter
        // is 1 but updates is 0, so the old value is expected.
        QCOMPARE(Options::customHostNameOrIP(), updates > 0 ? QStringLiteral("edited-%1").arg(edit) : before);
        if (open) {
            QVERIFY(dialog && dialog->isVisible());
        } else {
            // A closed dialog may be hidden or already deleted, and deletion can come later from
            // the event loop, so either state counts and the check waits for it.
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        }
    }

    void whatsThisButton()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        KConfigDialog *dialog = TestHelpers::openPreferences(window);
        QVERIFY(dialog);
        QPushButton *help = nullptr;
        const auto buttons = dialog->findChildren<QPushButton *>();
        // The button is found by its text; if several carried a "?", the last would be used.
        for (QPushButton *button : buttons) {
            if (button->text() == QLatin1String("?")) {
                help = button;
            }
        }
        QVERIFY(help);
        QCOMPARE(help->toolTip(), QStringLiteral("What's This?"));
        help->click();
        QVERIFY(QWhatsThis::inWhatsThisMode());
        // What's This mode belongs to the whole application, so it is ended here and does not
        // outlast the case.
        QWhatsThis::leaveWhatsThisMode();
    }
};

QTEST_MAIN(PreferencesDialogTest)
#include "preferencesdialogtest.moc"
