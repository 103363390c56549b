// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logentries.h"
#include "logview.h"
#include "managerlog.h"
#include "whenexposed.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

// What the shown log view puts on the screen while lines arrive, and the wait for a
// window to be on the screen.
class ShownLogTest : public QObject
{
    Q_OBJECT

    // Counts the paints of a widget.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
            }
            return QObject::eventFilter(watched, event);
        }
    };

    static void add(ManagerLog &log, int from, int count)
    {
        for (int index = from; index < from + count; ++index) {
            log.show(u"line %1 of the web manager's output"_s.arg(index));
        }
        log.fillView();
    }

private Q_SLOTS:
    // What is on the screen is what the view holds, whether it follows the end or not,
    // with few or many lines a fill, and with the view's own cursor at the end.
    void screenShowsTheView_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("scrolledUp");
        QTest::addColumn<int>("perFill");
        QTest::addColumn<bool>("cursorAtEnd");
        QTest::newRow("a few lines") << 3 << false << 2 << false;
        QTest::newRow("growing, following the end") << 500 << false << 2 << false;
        QTest::newRow("full, following the end") << maximumLogViewParagraphs << false << 2 << false;
        QTest::newRow("full, following the end, pages at once") << maximumLogViewParagraphs << false << 200 << false;
        QTest::newRow("full, scrolled to the top") << maximumLogViewParagraphs << true << 2 << false;
        QTest::newRow("growing, scrolled to the top") << 500 << true << 2 << false;
        QTest::newRow("growing, all selected, caret at the end") << 500 << false << 2 << true;
    }

    void screenShowsTheView()
    {
        QFETCH(int, before);
        QFETCH(bool, scrolledUp);
        QFETCH(int, perFill);
        QFETCH(bool, cursorAtEnd);
        // A caret that does not blink is on the screen at each comparison.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restore = qScopeGuard([flashTime]() {
            QApplication::setCursorFlashTime(flashTime);
        });
        LogView view;
        view.setReadOnly(true);
        // As in the window: the keyboard moves a caret through the log.
        view.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        view.setMaximumBlockCount(maximumLogViewParagraphs);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ManagerLog log(&view);
        add(log, 0, before);
        if (scrolledUp) {
            view.verticalScrollBar()->setValue(0);
        }
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        if (cursorAtEnd) {
            view.setFocus();
            view.selectAll();
            QVERIFY(view.hasFocus());
        } else {
            // Its cursor is at the end all the same, unseen.
            view.clearFocus();
            QVERIFY(!view.hasFocus());
        }
        for (int round = 0; round < 3; ++round) {
            add(log, before + round * perFill, perFill);
            QTest::qWait(20);
            const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
            const QImage wanted = view.grab().toImage();
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), wanted.convertToFormat(QImage::Format_RGB32));
        }
        const QScrollBar *bar = view.verticalScrollBar();
        QCOMPARE(bar->value(), scrolledUp ? 0 : bar->maximum());
        // The range is the one the view gives itself when its viewport is laid out anew.
        const int maximum = bar->maximum();
        QResizeEvent sameSize(view.viewport()->size(), view.viewport()->size());
        QCoreApplication::sendEvent(view.viewport(), &sameSize);
        QCOMPARE(bar->maximum(), maximum);
        if (!scrolledUp) {
            QCOMPARE_LE(view.paragraphRect(view.document()->lastBlock()).bottom(), view.viewport()->height());
        }
    }

    // The log counts the paragraphs that a piece of text makes as the view's document
    // makes them when the text is inserted: the fill trims and measures by that count.
    void paragraphsAreCountedAsTheViewMakesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << u"a"_s;
        QTest::newRow("line feeds") << u"a\nb\n\nc\n"_s;
        QTest::newRow("carriage returns alone and before line feeds") << u"a\rb\r\nc\r\r\n\r"_s;
        QTest::newRow("paragraph separators") << u"a\u2029b\u2029"_s;
        QTest::newRow("frame marks") << u"a"_s + QChar(0xfdd0) + u"b"_s + QChar(0xfdd1) + u"c"_s;
        QTest::newRow("a line separator is no paragraph's end") << u"a\u2028b"_s;
    }

    void paragraphsAreCountedAsTheViewMakesThem()
    {
        QFETCH(QString, text);
        QTextDocument document;
        QTextCursor end(&document);
        end.insertText(text);
        QCOMPARE(paragraphCount(text), qsizetype(document.blockCount()));
    }

    // The first entry after a pause shows at once; what follows waits for the next
    // fill, nearly half a second after the last.
    void fillsAtOnceThenTwiceASecond()
    {
        LogView view;
        view.setReadOnly(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ManagerLog log(&view);
        const auto shows = [&view](const QString &text) {
            return view.document()->lastBlock().text().contains(text);
        };
        log.show(u"first"_s);
        for (int pass = 0; pass < 3 && !shows(u"first"_s); ++pass) {
            QCoreApplication::processEvents();
        }
        QVERIFY(shows(u"first"_s));
        log.show(u"second"_s);
        QTest::qWait(300);
        QVERIFY(!shows(u"second"_s));
        QTRY_VERIFY(shows(u"second"_s));
    }

    // A line more among thousands moves the slider by less than a pixel.
    void scrollBarStillWhileSliderIs()
    {
        LogView view;
        view.setReadOnly(true);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ManagerLog log(&view);
        add(log, 0, 5000);
        QTest::qWait(20);
        PaintCounter counter;
        view.verticalScrollBar()->installEventFilter(&counter);
        const int maximum = view.verticalScrollBar()->maximum();
        add(log, 5000, 1);
        QTest::qWait(20);
        add(log, 5001, 1);
        QTest::qWait(20);
        QCOMPARE_GT(view.verticalScrollBar()->maximum(), maximum);
        QCOMPARE(counter.paints, 0);
        // Scrolled to the top, the slider moves and is painted.
        view.verticalScrollBar()->setValue(0);
        QTRY_COMPARE_GT(counter.paints, 0);
    }

    void runsOnceExposed_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("offScreen");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("hidden: at once") << false << false << true;
        QTest::newRow("shown: once exposed") << true << false << false;
        QTest::newRow("shown, never exposed: at the latest") << true << true << false;
    }

    void runsOnceExposed()
    {
        QFETCH(bool, shown);
        QFETCH(bool, offScreen);
        QFETCH(bool, atOnce);
        QMainWindow window;
        window.resize(200, 100);
        window.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
        if (shown) {
            window.show();
        }
        int runs = 0;
        bool exposedThen = false;
        whenExposed(
            &window,
            [&]() {
                ++runs;
                exposedThen = window.windowHandle() && window.windowHandle()->isExposed();
            },
            300);
        QCOMPARE(runs, atOnce ? 1 : 0);
        QTRY_COMPARE(runs, 1);
        QCOMPARE(exposedThen, shown && !offScreen);
        // Once only, also when it is exposed again later.
        window.hide();
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(350);
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(ShownLogTest)
#include "shownlogtest.moc"
