// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "installprogressdialog.h"

#include <KLocalizedString>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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

    stepTimer = new QTimer(this);
    stepTimer->setSingleShot(true);
    connect(stepTimer, &QTimer::timeout, this, [this]() {
        timedOut = true;
        cancelStep();
    });

    resize(640, 360);
}

InstallProgressDialog::~InstallProgressDialog()
{
    if (!runningProcess || runningProcess->state() == QProcess::NotRunning) {
        return;
    }
    // The step must not outlive the installer, but nothing here may wait for it: it is
    // handed on and ends on its own timer.
    QProcess *process = runningProcess;
    runningProcess = nullptr;
    process->disconnect(this);
    process->setParent(nullptr);
    terminateStep(*process);
    const qint64 stepGroup = group;
    QObject::connect(process, &QProcess::finished, process, [process, stepGroup]() {
        killGroup(*process, stepGroup);
        process->deleteLater();
    });
    QTimer::singleShot(termGrace, process, [process, stepGroup]() {
        killGroup(*process, stepGroup);
    });
}

void InstallProgressDialog::run(const QList<InstallStep> &stepList, const std::function<void(const InstallOutcome &)> &finished)
{
    steps = stepList;
    whenFinished = finished;
    current = -1;
    show();
    startStep();
}

void InstallProgressDialog::startStep()
{
    ++current;
    if (current >= steps.size()) {
        finish(InstallOutcome::Done);
        return;
    }
    const InstallStep &step = steps.at(current);
    stepLabel->setText(step.description);
    // Past the line break that the command line comes after.
    const QString shown = outputView->toPlainText();
    outputBefore = shown.isEmpty() ? 0 : shown.size() + 1;
    outputView->appendPlainText(QStringLiteral("$ ") + (QStringList{step.program} + step.arguments).join(QLatin1Char(' ')));
    outputView->appendPlainText(QString());
    cancelled = false;
    timedOut = false;
    cancelButton->setEnabled(true);

    auto *process = new QProcess(this);
    runningProcess = process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process]() {
        appendOutput(process->readAllStandardOutput());
    });
    connect(process, &QProcess::finished, this, [this, process]() {
        if (process == runningProcess) {
            stepEnded();
        }
    });
    // Queued: a program that cannot start may be reported from within start().
    connect(
        process,
        &QProcess::errorOccurred,
        this,
        [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && process == runningProcess && process->state() == QProcess::NotRunning) {
                stepEnded();
            }
        },
        Qt::QueuedConnection);

    if (step.environment) {
        process->setProcessEnvironment(*step.environment);
    }
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setChildProcessModifier([]() {
        ::setpgid(0, 0);
    });
    decoder = QStringDecoder(QStringDecoder::System);
    if (step.starting) {
        step.starting(*process);
    }
    process->start(step.program, step.arguments, QIODevice::ReadWrite);
    group = process->processId();
    if (process->state() != QProcess::NotRunning) {
        process->write(step.input);
        process->closeWriteChannel();
        if (step.timeout.count() > 0) {
            stepTimer->start(step.timeout);
        }
    }
}

void InstallProgressDialog::stepEnded()
{
    stepTimer->stop();
    QProcess *process = runningProcess;
    appendOutput(process->readAllStandardOutput());
    if (cancelled || timedOut) {
        // What the step started may outlive it.
        killGroup(*process, group);
        finish(timedOut ? InstallOutcome::TimedOut : InstallOutcome::Cancelled);
        return;
    }
    const InstallStep &step = steps.at(current);
    const bool succeeded = step.succeeded
        ? step.succeeded(*process)
        : process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!succeeded || current + 1 == steps.size()) {
        finish(succeeded ? InstallOutcome::Done : InstallOutcome::Failed);
        return;
    }
    runningProcess = nullptr;
    process->deleteLater();
    startStep();
}

void InstallProgressDialog::finish(InstallOutcome::Kind kind)
{
    InstallOutcome outcome;
    outcome.kind = kind;
    outcome.step = std::min(current, steps.size() - 1);
    if (runningProcess) {
        outcome.output = outputView->toPlainText().mid(outputBefore);
        outcome.errorString = runningProcess->errorString();
        runningProcess->deleteLater();
        runningProcess = nullptr;
    }
    cancelButton->setEnabled(false);
    const auto finished = std::move(whenFinished);
    whenFinished = {};
    QPointer<InstallProgressDialog> self(this);
    if (finished) {
        finished(outcome);
    }
    if (self) {
        deleteLater();
    }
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
    if (!runningProcess || runningProcess->state() == QProcess::NotRunning || cancelled) {
        return;
    }
    cancelled = true;
    cancelButton->setEnabled(false);
    stepLabel->setText(i18n("Cancelling…"));
    terminateStep(*runningProcess);
    QTimer::singleShot(termGrace, runningProcess, [process = runningProcess, stepGroup = group]() {
        if (process->state() != QProcess::NotRunning) {
            killGroup(*process, stepGroup);
        }
    });
}
