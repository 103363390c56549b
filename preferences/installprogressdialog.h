// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDialog>
#include <QStringDecoder>

class QLabel;
class QPlainTextEdit;
class QProcess;
class QPushButton;

// A modal window that runs the installer's programs one after another while the rest of
// the program keeps running. It shows that it is busy and the output of each program as
// it arrives; Cancel (or closing the window) ends the running program: SIGTERM, and two
// seconds later SIGKILL for it and what it started. There is no time limit: installing
// a package can take minutes.
class InstallProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InstallProgressDialog(QWidget *parent = nullptr);

    // Starts program in process and returns once it has ended, keeping the event loop
    // running meanwhile. Returns false when the user cancelled it (the program was ended)
    // or the window went away before it ended. input is all the program reads.
    bool runStep(QProcess &process, const QString &description, const QString &program, const QStringList &arguments, const QByteArray &input = {});

    QString output() const;

protected:
    void reject() override;

private:
    void appendOutput(const QByteArray &bytes);
    void cancelStep();

    QLabel *stepLabel = nullptr;
    QPlainTextEdit *outputView = nullptr;
    QPushButton *cancelButton = nullptr;
    QProcess *runningProcess = nullptr;
    QStringDecoder decoder;
    bool cancelled = false;
};
