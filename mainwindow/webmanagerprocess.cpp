// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Launching and stopping the web manager, the manager log and applying settings.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "defaultpaths.h"
#include "externalprograms.h"
#include "managerlog.h"
#include "messagebox.h"
#include "options.h"
#include "webmanagercommand.h"

#include <KLocalizedString>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace
{
// How long the sweep for stray web managers and INDI servers may hold the window.
constexpr int killallTimeout = 300;
}

void MainWindow::startWebManager()
{
    if (webManagerStarted || isWebManagerOnline()) {
        stopWebManager();
        webManagerProcess = nullptr;
    }

    // A start that ran while this one waited for answers has left a web manager of
    // its own; only one may run.
    if (webManagerProcess && webManagerProcess->state() != QProcess::NotRunning) {
        disconnect(webManagerProcess, nullptr, this, nullptr);
        webManagerProcess->kill();
    }

    webManagerProcess = new QProcess(this);
    createManagerLogEntry(i18n("INDI Web Manager Started."));
    connect(webManagerProcess, &QProcess::finished, this, &MainWindow::managerClosed);
    webManagerProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(webManagerProcess, &QProcess::readyReadStandardOutput, this, qOverload<>(&MainWindow::appendManagerLogEntry));
    // A web manager that never ran must not show as online. Queued, so that the
    // state below is in place before the failure is handled.
    connect(
        webManagerProcess,
        &QProcess::errorOccurred,
        this,
        [this, process = webManagerProcess](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart || !process || process != webManagerProcess || !webManagerStarted) {
                return;
            }
            webManagerStarted = false;
            createManagerLogEntry(i18n("INDI Web Manager could not be started: %1", process->errorString()));
            setManagerOffline();
        },
        Qt::QueuedConnection);

    const QString program = indiWebExecutable(Options::iNDIWebVENVPath());
    const QStringList arguments = webManagerArguments();
    createManagerLogEntry(webManagerCommandLine(program, arguments));
    webManagerProcess->start(program, arguments, QIODevice::ReadWrite);

    setWebManagerIndicator(true);
    statusTimer.start();
    webManagerStarted = true;
}

void MainWindow::stopWebManager()
{
    if (webManagerStarted) {
        if (webManagerProcess) {
            // Our own stop is not an exit worth reporting.
            disconnect(webManagerProcess, &QProcess::finished, this, &MainWindow::managerClosed);
            webManagerProcess->kill();
        }
        webManagerStarted = false;
    } else if (MessageBox::question(QStringLiteral("Message"), i18n("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?"))
               != QMessageBox::Yes) {
        setManagerOffline();
        return;
    }

    QProcess sweep;
    sweep.start(ExternalPrograms::killall, {QStringLiteral("Python"), QStringLiteral("indi-web"), QStringLiteral("indiserver")}, QIODevice::ReadWrite);
    if (!sweep.waitForFinished(killallTimeout)) {
        sweep.kill();
        sweep.waitForFinished();
    }
    createManagerLogEntry(i18n("INDI Web Manager Shut down successfully."));
    setManagerOffline();
}

void MainWindow::appendManagerLogEntry()
{
    if (!webManagerProcess) {
        return;
    }
    const QByteArray output = webManagerProcess->readAll();
    managerLog->addProcessOutput(webManagerProcess, output, Options::showStatusRequestsInLog());
}

void MainWindow::createManagerLogEntry(QString text)
{
    appendManagerLogEntry(stampedLogEntry(QDateTime::currentDateTime(), text));
}

void MainWindow::appendManagerLogEntry(QString entry)
{
    managerLog->show(entry);
    qDebug().noquote() << entry;
    if (!Options::enableWebManagerLogFile() || currentLogFile.isEmpty()) {
        return;
    }
    managerLog->write(currentLogFile, entry);
}

void MainWindow::managerClosed(int result)
{
    // Its last words come before the news of its end.
    managerLog->endProcessOutput();
    webManagerStarted = false;
    createManagerLogEntry(result == 0 ? i18n("INDI Web Manager Shut down successfully.") : i18n("INDI Web Manager Shut down with error."));
    setManagerOffline();
}

void MainWindow::updateSettings()
{
    const bool restart = webManagerStarted;
    if (webManagerStarted || isWebManagerOnline()) {
        stopWebManager();
    }

    // Rebuilt whatever the addresses say: the custom host may be new.
    hostListOutdated = true;
    updateHostList();
    ui->ipListDisplay->adjustSize();
    ui->displayWebManagerPath->setText(webManagerURL());
    ui->displayWebManagerPath->setCursorPosition(0);

    if (Options::enableWebManagerLogFile()) {
        currentLogFile.clear();
        const QString logFilePath = Options::logFilePath();
        qDebug().noquote() << logFilePath;
        if (logFolderUsable(logFilePath)) {
            currentLogFile = datedLogFileName(logFilePath, QDateTime::currentDateTime());
        } else {
            MessageBox::information(QStringLiteral("message"),
                                    i18n("The path for the selected log file does not exist or is not writeable.  Please create it or select "
                                         "another path.  The log file will not be saved until you do."));
        }
    } else {
        // Nothing more goes into it; what waits for a file goes into the next one.
        managerLog->file().close();
    }

    const QStringList welcome = welcomeBlock();
    for (const QString &line : welcome) {
        createManagerLogEntry(line);
    }

    configureEnvironment();

    if (restart) {
        startWebManager();
    }
}

void MainWindow::configureEnvironment()
{
    if (Options::iNDIPrefixDefault()) {
        Options::setINDIPrefix(getDefaultPath(QStringLiteral("INDIPrefix")));
    }
    if (Options::iNDIServerDefault()) {
        Options::setINDIServerPath(getDefaultPath(QStringLiteral("INDIServerPath")));
    }
    if (Options::iNDIDriversDefault()) {
        Options::setINDIDriversPath(getDefaultPath(QStringLiteral("INDIDriversPath")));
    }
    if (Options::gPhotoIOLIBSDefault()) {
        Options::setGPhotoIOLIBS(getDefaultPath(QStringLiteral("GPhotoIOLIBS")));
    }
    if (Options::gPhotoCAMLIBSDefault()) {
        Options::setGPhotoCAMLIBS(getDefaultPath(QStringLiteral("GPhotoCAMLIBS")));
    }

    setEnvironmentVariable(QStringLiteral("PATH"), environmentPath(Options::systemPython(), Options::iNDIServerPath(), Options::iNDIDriversPath()));
    setEnvironmentPath(QStringLiteral("GSCDAT"), Options::gSCPath());
}

void MainWindow::setEnvironmentVariable(const QString &name, const QString &value)
{
    // The file-system encoding, so that a path reaches the children as it is named.
    qputenv(name.toUtf8().constData(), QFile::encodeName(value));
    createManagerLogEntry(exportLine(name, value));
}

void MainWindow::setEnvironmentPath(const QString &name, const QString &path)
{
    if (QFileInfo::exists(path)) {
        setEnvironmentVariable(name, path);
        return;
    }
    createManagerLogEntry(
        i18n("The Path for the %1 environment variable does not exist on this system.  Please check your settings.  The stated path was: ", name) + path);
}
