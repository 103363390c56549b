// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logroom.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"

#include <KConfigDialog>

#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

// Runs on an offscreen screen of 800 x 480, the official 7" display.
class LogRoomTest : public QObject
{
    Q_OBJECT

    TestEnvironment *environment = nullptr;

    // Without a web manager installed the window opens the preferences itself.
    static void closePreferences(MainWindow &window)
    {
        // Deleting the dialogs, rather than closing them, has them gone when this returns. With
        // none open, the list is empty and nothing happens.
        qDeleteAll(window.findChildren<KConfigDialog *>());
    }

    // Counts whole lines only: the integer division drops a line that is partly cut off, so 150
    // pixels at 14 a line give 10.
    static int linesShown(const QPlainTextEdit *log)
    {
        return log->viewport()->height() / log->fontMetrics().lineSpacing();
    }

private Q_SLOTS:
    // The environment is made before any window, and the screen is checked at once because the
    // places and frames in the window tests rely on its size.
    void initTestCase()
    {
        environment = new TestEnvironment;
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 480));
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    void shownFrame_data()
    {
        QTest::addColumn<QRect>("compact");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("shown");
        // With 40 pixels besides the lines, and 14 for each line.
        QTest::newRow("room for the most lines") << QRect(100, 50, 600, 250) << QRect(0, 0, 1920, 1080) << QRect(100, 50, 600, 250 + 40 + 24 * 14);
        // Below the top edge 480 - 243 - 40 = 197 pixels remain, enough for 14 whole lines of 14;
        // the last pixel stays unused.
        QTest::newRow("room for some") << QRect(0, 0, 600, 243) << QRect(0, 0, 800, 480) << QRect(0, 0, 600, 243 + 40 + 14 * 14);
        // The panel's 30 pixels count: 450 - 283 = 167 gives 11 lines, and the top stays at 30.
        QTest::newRow("under a panel") << QRect(0, 30, 600, 243) << QRect(0, 30, 800, 450) << QRect(0, 30, 600, 243 + 40 + 11 * 14);
        // From 300 down there is no room for a single line, so the window takes the fewest, ten,
        // and moves up until its 423 pixels end at the screen's bottom, at 57.
        QTest::newRow("low: up just enough") << QRect(20, 300, 600, 243) << QRect(0, 0, 800, 480) << QRect(20, 480 - 423, 600, 243 + 40 + 10 * 14);
        // Even from the very top only 400 - 283 = 117 pixels are spare, so 8 lines have to do, and
        // the window ends at the bottom edge.
        QTest::newRow("screen short of the fewest") << QRect(0, 100, 600, 243) << QRect(0, 0, 800, 400) << QRect(0, 400 - 395, 600, 243 + 40 + 8 * 14);
        // No line fits, yet the 283 pixels of the window and the log's surroundings are kept, from
        // the top of the screen and past its bottom.
        QTest::newRow("screen shorter than the window") << QRect(0, 50, 600, 243) << QRect(0, 0, 800, 200) << QRect(0, 0, 600, 243 + 40);
    }

    void shownFrame()
    {
        QFETCH(QRect, compact);
        QFETCH(QRect, available);
        QFETCH(QRect, shown);
        QCOMPARE(LogRoom::shownFrame(compact, available, 40, 14), shown);
    }

    void windowOnSmallScreen_data()
    {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<bool>("keepsTop");
        QTest::newRow("at the top") << QPoint(60, 0) << true;
        QTest::newRow("low") << QPoint(60, 200) << false;
    }

    // Shown, the log takes the spare height for at least ten lines; shown or hidden, the
    // window stays where it is, or at least at its left edge and on the screen.
    void windowOnSmallScreen()
    {
        QFETCH(QPoint, place);
        QFETCH(bool, keepsTop);
        MainWindow window;
        closePreferences(window);
        auto *ui = MainWindowTestAccess::ui(window);
        const QSize compact = MainWindowTestAccess::compactSize(window);
        window.move(place);
        // The move has to be in effect before the log is shown, since the new frame depends on the
        // place.
        QTRY_COMPARE(window.pos(), place);
        const QRect available = window.screen()->availableGeometry();

        ui->showLog->setChecked(true);
        QTRY_VERIFY2(linesShown(ui->webManagerLog) >= LogRoom::fewestLines, qPrintable(QString::number(linesShown(ui->webManagerLog))));
        const QRect shown = window.frameGeometry();
        QVERIFY2(available.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        QCOMPARE(shown.left(), place.x());
        // Comparing the two booleans also fails the low window if it does not move.
        QCOMPARE(shown.top() == place.y(), keepsTop);

        ui->showLog->setChecked(false);
        QCOMPARE(window.size(), compact);
        // Hiding the log does not undo a move: the low window stays where showing the log had put
        // it, not at its first place.
        QTRY_COMPARE(window.pos(), shown.topLeft());
    }

    // isVisibleTo() leaves aside whether the window itself is on screen. Clearing the log must not
    // hide its area, and the box must work both when set by code and when clicked.
    void showLogTogglesLogArea()
    {
        MainWindow window;
        closePreferences(window);
        auto *ui = MainWindowTestAccess::ui(window);
        ui->showLog->setChecked(true);
        QVERIFY(ui->logViewer->isVisibleTo(&window));
        ui->clearLog->click();
        QVERIFY(ui->logViewer->isVisibleTo(&window));
        ui->showLog->setChecked(false);
        QVERIFY(!ui->logViewer->isVisibleTo(&window));
        ui->showLog->click();
        QVERIFY(ui->logViewer->isVisibleTo(&window));
    }
};

QTEST_MAIN(LogRoomTest)
#include "logroomtest.moc"
