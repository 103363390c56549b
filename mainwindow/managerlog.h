// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "logentries.h"
#include "logview.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QProcess;

// The log's parts that need no window: the view fed from a backlog while it is
// hidden and in blocks about twice a second while it is shown, the web manager's
// output made into entries of whole lines, and the log file.
class ManagerLog : public QObject
{
    Q_OBJECT

public:
    explicit ManagerLog(LogView *view, QObject *parent = nullptr);

    // Gives the entry to the view.
    void show(const QString &entry);
    // Puts everything waiting into the view now, shown or not.
    void fillView();
    // Forgets what waits for the view (the view was cleared).
    void clearView();

    // Writes the entry to the log file at path.
    void write(const QString &path, const QString &entry);
    LogFileWriter &file()
    {
        return fileWriter;
    }
    // Nothing more goes into the log file, nor is it tried again; what waits for it
    // goes into the next one written.
    void closeFile();

    // Output of the web manager: entries come out through processOutputEntry, without
    // the status requests from ownAddresses unless showStatusRequests. A line too long
    // to hold comes out in pieces: while processOutputEntry is emitted for one, show()
    // and write() of that entry make it go on with the line in the view and the file.
    void addProcessOutput(QProcess *process, const QByteArray &output, bool showStatusRequests, const QList<QHostAddress> &ownAddresses);
    // Logs what is held of the output, complete or not.
    void endProcessOutput();

Q_SIGNALS:
    // Every entry, as it is given to the view; ofOutput: one made from the web
    // manager's output.
    void entryAdded(const QString &entry, bool ofOutput);
    // An entry made from the web manager's output, to be logged.
    void processOutputEntry(const QString &entry);
    // A message of the log's own, to be logged with a time stamp.
    void note(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Appends whole paragraphs to the shown view; onlyAppended: nothing else in the
    // view changed since its last paint.
    void appendParagraphs(const QString &text, bool onlyAppended);
    void passOn(const std::optional<OutputLines::Piece> &piece);
    void report(LogFileWriter::Change change);
    struct LineEnds
    {
        bool joinsOpenLine = false;
        bool leavesLineOpen = false;
    };
    // Whether the entry is the very text of the output being passed on, not only an
    // equal one: entries logged meanwhile are the program's own.
    bool isOutputInFlight(const QString &entry) const;
    // How the entry meets the lines before and after it: only a piece of output being
    // passed on goes on with another.
    LineEnds lineEnds(const QString &entry) const;

    QPointer<LogView> view;
    LogViewParagraphs viewParagraphs;
    LogViewBacklog viewBacklog;
    QTimer viewFill;
    QElapsedTimer sinceFill;

    OutputLines outputLines;
    // The entry of output being passed on, if any, and how it meets the lines around it.
    QString outputInFlight;
    LineEnds outputEnds;
    QTimer outputPause;
    QPointer<QProcess> outputSource;
    bool showStatusRequests = false;
    QList<QHostAddress> ownAddresses;

    LogFileWriter fileWriter;
    QTimer fileRetry;
};
