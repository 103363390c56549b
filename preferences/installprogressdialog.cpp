// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "installprogressdialog.h"

#include <KLocalizedString>

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <signal.h>
#include <unistd.h>

namespace
{
// How long a step gets to end on SIGTERM before its process group is killed.
constexpr int termGrace = 2000;

// Ends a step together with the programs it started itself (pip's builds, the
// environment's own pip set-up): they share the step's process group. group is the
// step's process id, which names its group even once it has ended.
void killGroup(QProcess &process, qint64 group)
{
    if (group > 0) {
        ::kill(-pid_t(group), SIGKILL);
    }
    process.kill();
}

// SIGTERM first: sudo passes it on to the command it runs as root, which neither
// SIGKILL nor a signal of the user's own can reach.
void terminateStep(QProcess &process)
{
    if (process.processId() > 0) {
        ::kill(pid_t(process.processId()), SIGTERM);
    }
}
}

InstallProgressDialog::InstallProgressDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("installProgressDialog"));
    setWindowTitle(i18n("Installing indi-web"));
    setWindowModality(Qt::ApplicationModal);

    auto *layout = new QVBoxLayout(this);
    stepLabel = new QLabel(this);
    stepLabel->setWordWrap(true);
    layout->addWidget(stepLabel);

    // A bar without range only says that something is going on.
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0);
    layout->addWidget(busy);

    outputView = new QPlainTextEdit(this);
    outputView->setObjectName(QStringLiteral("installOutput"));
    outputView->setReadOnly(true);
    outputView->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(outputView);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &InstallProgressDialog::reject);
    layout->addWidget(buttons);

    resize(640, 360);
}

bool InstallProgressDialog::runStep(
    QProcess &process, const QString &description, const QString &program, const QStringList &arguments, const QByteArray &input)
{
    stepLabel->setText(description);
    outputView->appendPlainText(QStringLiteral("$ ") + (QStringList{program} + arguments).join(QLatin1Char(' ')));
    outputView->appendPlainText(QString());
    cancelled = false;
    cancelButton->setEnabled(true);

    QEventLoop loop;
    QPointer<InstallProgressDialog> self(this);
    const QList<QMetaObject::Connection> connections = {
        connect(&process,
                &QProcess::readyReadStandardOutput,
                this,
                [this, &process]() {
                    appendOutput(process.readAllStandardOutput());
                }),
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit),
        connect(&process,
                &QProcess::errorOccurred,
                &loop,
                [&loop](QProcess::ProcessError error) {
                    if (error == QProcess::FailedToStart) {
                        loop.quit();
                    }
                }),
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit),
    };

    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([]() {
        ::setpgid(0, 0);
    });
    decoder = QStringDecoder(QStringDecoder::System);
    runningProcess = &process;
    process.start(program, arguments, QIODevice::ReadWrite);
    const qint64 group = process.processId();
    if (process.state() != QProcess::NotRunning) {
        // Nothing is ever typed into a step; one that asks ends at once instead of waiting.
        process.write(input);
        process.closeWriteChannel();
        show();
        loop.exec();
    }
    for (const auto &connection : connections) {
        QObject::disconnect(connection);
    }

    // The loop can also end because the window or the whole program is going away; the
    // step must not outlive the installer either way.
    bool ended = self && !cancelled;
    if (process.state() != QProcess::NotRunning) {
        terminateStep(process);
        if (!process.waitForFinished(termGrace)) {
            killGroup(process, group);
            process.waitForFinished();
        }
        ended = false;
    }
    if (!ended) {
        // What the step started may outlive it.
        killGroup(process, group);
    }
    if (!self) {
        return false;
    }
    runningProcess = nullptr;
    appendOutput(process.readAllStandardOutput());
    return ended;
}

QString InstallProgressDialog::output() const
{
    return outputView->toPlainText();
}

void InstallProgressDialog::reject()
{
    if (runningProcess) {
        cancelStep();
        return;
    }
    QDialog::reject();
}

void InstallProgressDialog::appendOutput(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    // The output arrives in pieces that need not end at a line end.
    QScrollBar *bar = outputView->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    outputView->moveCursor(QTextCursor::End);
    // Decoded with what came before, as a character may be split between two pieces.
    outputView->insertPlainText(decoder.decode(bytes));
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void InstallProgressDialog::cancelStep()
{
    if (!runningProcess || runningProcess->state() == QProcess::NotRunning) {
        return;
    }
    cancelled = true;
    cancelButton->setEnabled(false);
    stepLabel->setText(i18n("Cancelling…"));
    terminateStep(*runningProcess);
    const qint64 group = runningProcess->processId();
    QTimer::singleShot(termGrace, runningProcess, [process = runningProcess, group]() {
        if (process->state() != QProcess::NotRunning) {
            killGroup(*process, group);
        }
    });
}
