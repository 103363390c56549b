// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// One program that the progress window runs.
struct InstallStep
{
    QString description;
    QString program;
    QStringList arguments;
    // All the program reads; nothing is ever typed into a step.
    QByteArray input;
    // Unset: the program's own environment.
    std::optional<QProcessEnvironment> environment;
    // Zero: no limit. A step past its limit is ended as on Cancel.
    std::chrono::milliseconds timeout{0};
    // Called with the process just before it starts (the process id is not known yet).
    std::function<void(QProcess &)> starting;
    // Called once the step has ended; whether the run goes on. Unset: it started and
    // ended on its own with exit code 0.
    std::function<bool(const QProcess &)> succeeded;
};

// How a run of steps ended.
struct InstallOutcome
{
    enum Kind {
        Done,
        Failed,
        Cancelled,
        TimedOut,
    };
    Kind kind = Done;
    // The step that ended the run; on Done the last one.
    qsizetype step = -1;
    // What the window shows of that step (its command line first), and the process's
    // own word on it.
    QString output;
    QString errorString;
};

// A modal window that runs the installer's programs one after another while the rest of
// the program keeps running. It shows that it is busy and the output of each program as
// it arrives; Cancel (or closing the window) ends the running program: SIGTERM, and two
// seconds later SIGKILL for it and what it started. Steps have no time limit unless
// they set one: installing a package can take minutes.
class InstallProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InstallProgressDialog(QWidget *parent = nullptr);
    // Going away in the middle of a step, it still ends that step and what it started.
    ~InstallProgressDialog() override;

    // Shows the window and starts the first step; returns at once. finished is called
    // once: when the last step has succeeded, one did not, or the user cancelled. The
    // window deletes itself after that. Destroyed before, it calls nothing.
    void run(const QList<InstallStep> &steps, const std::function<void(const InstallOutcome &)> &finished);

    QString output() const;

protected:
    void reject() override;

private:
    void startStep();
    void stepEnded();
    void finish(InstallOutcome::Kind kind);
    void appendOutput(const QByteArray &bytes);
    void cancelStep();

    QLabel *stepLabel = nullptr;
    QPlainTextEdit *outputView = nullptr;
    QPushButton *cancelButton = nullptr;
    QTimer *stepTimer = nullptr;
    QList<InstallStep> steps;
    std::function<void(const InstallOutcome &)> whenFinished;
    qsizetype current = -1;
    qsizetype outputBefore = 0;
    QProcess *runningProcess = nullptr;
    qint64 group = 0;
    QStringDecoder decoder;
    bool cancelled = false;
    bool timedOut = false;
};
