// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "managerlog.h"

#include <KLocalizedString>

#include <QEvent>
#include <QPlainTextEdit>
#include <QProcess>

namespace
{
// How long output that ends inside a line is held when nothing more arrives.
constexpr int outputPauseInterval = 1000;
// The shortest time between two fills of a shown view: a burst of output is laid
// out a few times a second, not once for every piece read.
constexpr qint64 viewFillInterval = 100;
}

ManagerLog::ManagerLog(QPlainTextEdit *view, QObject *parent)
    : QObject(parent)
    , view(view)
{
    view->installEventFilter(this);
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
    viewBacklog.append(entry);
    if (!viewFill.isActive() && view && view->isVisible()) {
        // Whatever else arrives in this pass of the event loop joins it; in a burst,
        // everything that arrives until a fill is due.
        const qint64 since = sinceFill.isValid() ? sinceFill.elapsed() : viewFillInterval;
        viewFill.start(int(qMax<qint64>(0, viewFillInterval - since)));
    }
    Q_EMIT entryAdded(entry);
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
    view->appendPlainText(pending.text);
    sinceFill.start();
}

void ManagerLog::clearView()
{
    viewBacklog.clear();
}

void ManagerLog::write(const QString &path, const QString &entry)
{
    report(fileWriter.write(path, entry));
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
    const std::optional<QByteArray> complete = outputLines.add(output);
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

void ManagerLog::passOn(const std::optional<QByteArray> &output)
{
    if (!output) {
        return;
    }
    const QString entry = processOutputLogEntry(*output);
    if (showStatusRequests || !mayHoldStatusRequestLines(*output)) {
        Q_EMIT processOutputEntry(entry);
        return;
    }
    if (const std::optional<QString> kept = withoutStatusRequestLines(entry, ownAddresses)) {
        Q_EMIT processOutputEntry(*kept);
    }
}

bool ManagerLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::Show) {
        fillView();
    }
    return QObject::eventFilter(watched, event);
}
