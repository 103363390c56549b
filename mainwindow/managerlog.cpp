// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "managerlog.h"

#include <KLocalizedString>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

namespace
{
// How long output that ends inside a line is held when nothing more arrives.
constexpr int outputPauseInterval = 1000;
// The shortest time between two fills of a shown view: output that goes on is laid
// out and painted about twice a second, not once for every piece read, as nearly all
// of a fill's cost is the same for one line as for many (the view's scroll, its paint
// and the display's round trip). The first entry after a pause shows at once. A little
// under the interval at which output is taken in, whose timer may fire a little early:
// output taken in is shown in the next pass of the event loop, not a moment later.
constexpr qint64 viewFillInterval = outputGatherInterval - outputGatherInterval / 10;

// With thousands of paragraphs a new line moves the slider by less than a pixel:
// the bar is repainted only when it would look different.
class LogScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        // A new range and then a new value come one after the other: the bar is
        // compared once both are set.
        if (!comparing) {
            comparing = true;
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    comparing = false;
                    if (!painted || looks() != *painted) {
                        update();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    void paintEvent(QPaintEvent *event) override
    {
        painted = looks();
        QScrollBar::paintEvent(event);
    }

private:
    struct Looks
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator!=(const Looks &other) const
        {
            return slider != other.slider || atMinimum != other.atMinimum || atMaximum != other.atMaximum;
        }
    };
    Looks looks() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this), value() == minimum(), value() == maximum()};
    }
    std::optional<Looks> painted;
    bool comparing = false;
};
}

ManagerLog::ManagerLog(LogView *view, QObject *parent)
    : QObject(parent)
    , view(view)
{
    view->installEventFilter(this);
    view->setVerticalScrollBar(new LogScrollBar(Qt::Vertical, view));
    viewFill.setSingleShot(true);
    connect(&viewFill, &QTimer::timeout, this, &ManagerLog::fillView);

    outputPause.setSingleShot(true);
    outputPause.setInterval(outputPauseInterval);
    connect(&outputPause, &QTimer::timeout, this, &ManagerLog::endProcessOutput);

    fileRetry.setInterval(1000);
    connect(&fileRetry, &QTimer::timeout, this, [this]() {
        report(fileWriter.retry());
    });
}

void ManagerLog::show(const QString &entry)
{
    const LineEnds ends = lineEnds(entry);
    const LogViewParagraphs::Part part = viewParagraphs.add(entry, ends.joinsOpenLine, ends.leavesLineOpen);
    viewBacklog.append(part.text, part.joins);
    if (!viewFill.isActive() && view && view->isVisible()) {
        // Whatever else arrives in this pass of the event loop joins it; in a burst,
        // everything that arrives until a fill is due.
        const qint64 since = sinceFill.isValid() ? sinceFill.elapsed() : viewFillInterval;
        viewFill.start(int(qMax<qint64>(0, viewFillInterval - since)));
    }
    Q_EMIT entryAdded(entry, isOutputInFlight(entry));
}

void ManagerLog::fillView()
{
    viewFill.stop();
    if (!view || viewBacklog.isEmpty()) {
        return;
    }
    const LogViewBacklog::Text pending = viewBacklog.take();
    if (pending.replacesView) {
        view->clear();
    }
    if (!pending.join.isEmpty()) {
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        end.insertText(pending.join);
    }
    if (pending.hasParagraphs) {
        appendParagraphs(pending.text, !pending.replacesView && pending.join.isEmpty());
    }
    // The oldest paragraphs go, as they do beyond the view's paragraph count.
    QTextDocument *document = view->document();
    const qsizetype excess = document->characterCount() - maximumLogViewCharacters;
    if (excess > 0) {
        const QTextBlock lastGone = document->findBlock(int(excess));
        if (lastGone.next().isValid()) {
            QTextCursor oldest(document);
            oldest.setPosition(lastGone.next().position(), QTextCursor::KeepAnchor);
            oldest.removeSelectedText();
        }
    }
    sinceFill.start();
}

void ManagerLog::appendParagraphs(const QString &text, bool onlyAppended)
{
    // The text layout has all of the view repainted at any change. When the view
    // follows the end, what was shown only moves up: it is moved on the screen as it
    // is, and only the new lines below the last old one are painted.
    QWidget *viewport = view->viewport();
    QTextDocument *document = view->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QScrollBar *bar = view->verticalScrollBar();
    const QTextBlock lastBefore = document->lastBlock();
    const qsizetype incoming = paragraphCount(text);
    // The last paragraph stays unless so many arrive that the oldest ones it joins go.
    const bool lastStays = view->maximumBlockCount() <= 0 || incoming + 1 < view->maximumBlockCount();
    if (!onlyAppended || !lastStays || document->isEmpty() || !view->isVisible() || !viewport->updatesEnabled() || bar->value() != bar->maximum()
        || layout->signalsBlocked()) {
        view->appendPlainText(text);
        return;
    }
    const QRectF lastBeforeShown = view->paragraphRect(lastBefore);
    // The view's own cursor, usually at the end, moves on with it: a caret shown there
    // (the view has the focus), or a selection reaching there, makes the last old
    // paragraph look different, which is then painted too.
    const QTextCursor own = view->textCursor();
    const bool ownReachesLast = (view->hasFocus() || own.hasSelection()) && std::max(own.position(), own.anchor()) >= lastBefore.position();
    // Neither the layout's repaint of everything nor the view's own scroll: once the
    // oldest paragraphs are gone, the view counts its scroll from a paragraph number
    // that names another paragraph. The move is made below, measured.
    viewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    layout->blockSignals(true);
    // The oldest paragraphs beyond the view's count go first, in one edit: the view's
    // own removal, after the new ones, would lay out the oldest one left and shape its
    // first line, only to place a cursor there.
    if (const qsizetype excess = document->blockCount() + incoming - view->maximumBlockCount(); view->maximumBlockCount() > 0 && excess > 0) {
        // Placed by position: a cursor moved by blocks lays out the one it leaves.
        QTextCursor oldest(document);
        oldest.beginEditBlock();
        oldest.setPosition(document->findBlockByNumber(int(excess)).position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
        oldest.endEditBlock();
    }
    {
        // Placed by position as well: appendPlainText() moves its cursor to the end
        // from the start, and lays out and shapes the first paragraph on the way.
        QTextCursor end(document);
        end.beginEditBlock();
        end.setPosition(document->characterCount() - 1);
        end.insertBlock();
        end.insertText(text);
        end.endEditBlock();
    }
    layout->blockSignals(false);
    // The view takes its scroll bar's range from the document's size, as after its
    // own append, and keeps following the end.
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
    bar->setValue(bar->maximum());
    viewport->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (lastBefore.blockNumber() < view->firstVisibleBlock().blockNumber()) {
        // So many arrived that nothing shown before is still in sight.
        viewport->update();
        return;
    }
    // The last old paragraph is moved as it is: painting starts below it. Its place is
    // taken now, as the last paragraph's height included the document's bottom margin.
    const QRectF lastBeforeNow = view->paragraphRect(lastBefore);
    viewport->scroll(0, qRound(lastBeforeNow.top() - lastBeforeShown.top()));
    const int from = qMax(0, qFloor(ownReachesLast ? lastBeforeNow.top() : lastBeforeNow.bottom()));
    viewport->update(QRect(0, from, viewport->width(), viewport->height() - from));
}

void ManagerLog::clearView()
{
    viewBacklog.clear();
    viewParagraphs.clear();
}

void ManagerLog::write(const QString &path, const QString &entry)
{
    const LineEnds ends = lineEnds(entry);
    report(fileWriter.write(path, entry, ends.joinsOpenLine, ends.leavesLineOpen));
}

bool ManagerLog::isOutputInFlight(const QString &entry) const
{
    return !outputInFlight.isNull() && entry.constData() == outputInFlight.constData() && entry.size() == outputInFlight.size();
}

ManagerLog::LineEnds ManagerLog::lineEnds(const QString &entry) const
{
    return isOutputInFlight(entry) ? outputEnds : LineEnds{};
}

void ManagerLog::closeFile()
{
    fileWriter.close();
    fileRetry.stop();
}

void ManagerLog::report(LogFileWriter::Change change)
{
    QString text;
    switch (change) {
    case LogFileWriter::Change::None:
        return;
    case LogFileWriter::Change::Failed:
        fileRetry.start();
        text = i18n("The log file %1 cannot be written: %2. Its entries are kept until it can be written again.", fileWriter.path(), fileWriter.error());
        break;
    case LogFileWriter::Change::Recovered:
        fileRetry.stop();
        text = fileWriter.dropped() == 0 ? i18n("The log file %1 can be written again; the entries kept meanwhile are in it.", fileWriter.path())
                                         : i18np("The log file %2 can be written again; %1 entry kept meanwhile was dropped, the newer ones are in it.",
                                                 "The log file %2 can be written again; %1 entries kept meanwhile were dropped, the newer ones are in it.",
                                                 fileWriter.dropped(),
                                                 fileWriter.path());
        break;
    }
    // Logged after the entry that found out, through the log's usual way.
    QMetaObject::invokeMethod(
        this,
        [this, text]() {
            Q_EMIT note(text);
        },
        Qt::QueuedConnection);
}

void ManagerLog::addProcessOutput(QProcess *process, const QByteArray &output, bool showStatus, const QList<QHostAddress> &addresses)
{
    if (process != outputSource) {
        // What an earlier web manager left unfinished goes first.
        endProcessOutput();
        outputSource = process;
        if (process) {
            connect(process, &QProcess::finished, this, &ManagerLog::endProcessOutput);
        }
    }
    showStatusRequests = showStatus;
    ownAddresses = addresses;
    const std::optional<OutputLines::Piece> complete = outputLines.add(output);
    passOn(complete);
    if (!outputLines.isHolding()) {
        outputPause.stop();
    } else if (complete || !outputPause.isActive()) {
        // Measured from where the open line began, not from its latest piece.
        outputPause.start();
    }
}

void ManagerLog::endProcessOutput()
{
    outputPause.stop();
    passOn(outputLines.takeAll());
}

void ManagerLog::passOn(const std::optional<OutputLines::Piece> &piece)
{
    if (!piece) {
        return;
    }
    const LineEnds ends{piece->startsInsideLine, piece->endsInsideLine};
    std::optional<QString> entry = processOutputLogEntry(*piece);
    if (!showStatusRequests && mayHoldStatusRequestLines(piece->bytes)) {
        entry = withoutStatusRequestLines(*entry, ownAddresses, ends.joinsOpenLine, ends.leavesLineOpen);
    }
    if (!entry) {
        return;
    }
    outputInFlight = std::move(*entry);
    outputEnds = ends;
    Q_EMIT processOutputEntry(outputInFlight);
    outputInFlight = QString();
}

bool ManagerLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::Show) {
        fillView();
    }
    return QObject::eventFilter(watched, event);
}
