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
#include <QVBoxLayout>

#include <signal.h>
#include <unistd.h>

namespace
{
// Ends a step together with the programs it started itself (pip's builds, the
// environment's own pip set-up): they share the step's process group.
void killStep(QProcess &process)
{
    if (process.processId() > 0) {
        ::kill(-pid_t(process.processId()), SIGKILL);
    }
    process.kill();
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
        killStep(process);
        process.waitForFinished();
        ended = false;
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
    killStep(*runningProcess);
}
