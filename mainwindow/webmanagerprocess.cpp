// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Launching and stopping the web manager, the manager log and applying settings.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "childprocesses.h"
#include "defaultpaths.h"
#include "externalprograms.h"
#include "managerlog.h"
#include "messagebox.h"
#include "options.h"
#include "webmanagerapi.h"
#include "webmanagerlaunch.h"

#include <KLocalizedString>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

#include <utility>

namespace
{
// How long the sweep for stray web managers and INDI servers may hold the window.
constexpr int killallTimeout = 300;
// How long the own web manager gets to end on SIGTERM before it is killed.
constexpr int stopGrace = 1500;
// A restarted web manager is asked once a second, this often at most, whether it
// answers, before the profile that ran is started again.
constexpr int profileTriesMaximum = 30;

WebManagerSettings storedWebManagerSettings()
{
    WebManagerSettings settings;
    settings.verbose = Options::enableVerboseMode();
    settings.driversPath = Options::iNDIDriversPath();
    if (!Options::managerPortNumberDefault()) {
        settings.port = Options::managerPortNumber();
    }
    if (!Options::iNDIConfigPathDefault()) {
        settings.configPath = Options::iNDIConfigPath();
    }
    return settings;
}

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}
}

void MainWindow::setUpSupervisor()
{
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &MainWindow::restartAfterFailure);
    profileTimer.setInterval(1000);
    connect(&profileTimer, &QTimer::timeout, this, &MainWindow::restoreProfile);
}

void MainWindow::startWebManager()
{
    // Asked for: earlier failures no longer count.
    restartPolicy.reset();
    launchWebManager();
}

void MainWindow::launchWebManager()
{
    if (webManagerStarted || isWebManagerOnline()) {
        stopWebManager();
        if (webManagerProcess) {
            webManagerProcess->deleteLater();
        }
        webManagerProcess = nullptr;
    }
    cancelRestart();

    // A start that ran while this one waited for answers has left a web manager of
    // its own; only one may run.
    if (webManagerProcess && webManagerProcess->state() != QProcess::NotRunning) {
        endOwnWebManager();
    }

    // The one before has ended; deleted later, as one of its signals may have led here.
    if (webManagerProcess) {
        webManagerProcess->deleteLater();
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
    // Marked, so that what it starts is known as ours even after it lost its parent;
    // it goes when the program goes, however the program ends; and a burst of its
    // output does not hold it up while the log takes in what came before.
    webManagerProcess->setProcessEnvironment(ChildProcesses::familyEnvironment());
    webManagerProcess->setChildProcessModifier([]() {
        ChildProcesses::dieWithParent();
        ChildProcesses::enlargeOutputPipe();
    });

    const QString program = indiWebExecutable(Options::iNDIWebVENVPath());
    const QStringList arguments = webManagerArguments(storedWebManagerSettings());
    createManagerLogEntry(webManagerCommandLine(program, arguments));
    recentOutput.clear();
    serverWatch.forget();
    webManagerClock.start();
    webManagerProcess->start(program, arguments, QIODevice::ReadWrite);

    setWebManagerIndicator(true);
    statusTimer.start();
    webManagerStarted = true;
}

void MainWindow::stopWebManager()
{
    cancelRestart();
    if (webManagerStarted) {
        if (serverWatch.running()) {
            // Its INDI server runs in a session of its own and would outlive it.
            stopINDIServer();
            // The request let the event loop run: the web manager may have ended and
            // asked for a restart meanwhile.
            cancelRestart();
        }
        endOwnWebManager();
        webManagerStarted = false;
        serverWatch.forget();
        createManagerLogEntry(i18n("INDI Web Manager Shut down successfully."));
        setManagerOffline();
        return;
    }

    if (MessageBox::question(QStringLiteral("Message"), i18n("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?"))
        != QMessageBox::Yes) {
        setManagerOffline();
        return;
    }

    // Not ours, so nothing tells what belongs to it: the user agreed to end every
    // web manager and INDI server by name.
    QProcess sweep;
    sweep.start(ExternalPrograms::killall, {QStringLiteral("Python"), QStringLiteral("indi-web"), QStringLiteral("indiserver")}, QIODevice::ReadWrite);
    if (!sweep.waitForFinished(killallTimeout)) {
        sweep.kill();
        sweep.waitForFinished();
    }
    createManagerLogEntry(i18n("INDI Web Manager Shut down successfully."));
    setManagerOffline();
}

void MainWindow::cancelRestart()
{
    restartTimer.stop();
    profileTimer.stop();
    profileToRestore.clear();
}

void MainWindow::endOwnWebManager()
{
    if (!webManagerProcess) {
        return;
    }
    QProcess *process = webManagerProcess;
    // Our own stop is not an exit worth reporting.
    disconnect(process, &QProcess::finished, this, &MainWindow::managerClosed);
    // Taken while it runs, as what it started is then still known as its descendants.
    QList<ChildProcesses::Process> leftOvers = ChildProcesses::family(process->processId());
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(stopGrace)) {
            process->kill();
            process->waitForFinished(stopGrace);
        }
    }
    leftOvers += ChildProcesses::family(0);
    endLeftOvers(leftOvers);
}

void MainWindow::endLeftOvers(const QList<ChildProcesses::Process> &processes)
{
    QList<ChildProcesses::Process> distinct;
    QSet<qint64> seen;
    for (const ChildProcesses::Process &process : processes) {
        if (!seen.contains(process.pid)) {
            seen.insert(process.pid);
            distinct.append(process);
        }
    }
    const QList<ChildProcesses::Process> ended = ChildProcesses::end(distinct, ChildProcesses::endGrace);
    for (const ChildProcesses::Process &process : ended) {
        createManagerLogEntry(leftOverEndedText(process.pid, process.name));
    }
}

void MainWindow::appendManagerLogEntry()
{
    if (!webManagerProcess) {
        return;
    }
    const QByteArray output = webManagerProcess->readAll();
    managerLog->addProcessOutput(webManagerProcess, output, Options::showStatusRequestsInLog(), shownAddresses);
}

void MainWindow::createManagerLogEntry(QString text)
{
    appendManagerLogEntry(stampedLogEntry(QDateTime::currentDateTime(), text));
}

void MainWindow::appendManagerLogEntry(QString entry)
{
    managerLog->show(entry);
    debugLogEntry(entry);
    if (!Options::enableWebManagerLogFile() || currentLogFile.isEmpty()) {
        return;
    }
    managerLog->write(currentLogFile, entry);
}

void MainWindow::managerClosed(int result)
{
    // Its last words come before the news of its end.
    managerLog->endProcessOutput();
    const auto *process = qobject_cast<QProcess *>(sender());
    const QProcess::ExitStatus status = process ? process->exitStatus() : QProcess::NormalExit;
    const auto runTime = webManagerClock.isValid() ? std::chrono::milliseconds(webManagerClock.elapsed()) : std::chrono::milliseconds::max();
    const bool attention = endNeedsAttention(status, result, runTime);
    webManagerStarted = false;
    managerEndedUnexpectedly(unexpectedEndText(status, result), attention ? recentOutput.lines() : QStringList(), attention);
    reportManagerEnded(status, result, recentOutput.lines());
}

void MainWindow::managerEndedUnexpectedly(const QString &reason, const QStringList &lastLines, bool showReason)
{
    // A server the user has just stopped is not started again.
    const QString profile = serverWatch.stopPending() ? QString() : serverWatch.runningProfile();
    serverWatch.forget();
    createManagerLogEntry(reason);
    if (!lastLines.isEmpty()) {
        createManagerLogEntry(i18n("Last output of the INDI Web Manager:"));
        for (const QString &line : lastLines) {
            appendManagerLogEntry(line);
        }
    }
    if (showReason) {
        ui->showLog->setChecked(true);
    }
    // Its INDI server and drivers would live on without it, and the next web manager
    // would adopt a server whose drivers it does not know.
    endLeftOvers(ChildProcesses::family(0));
    setManagerOffline();

    if (!Options::autoLaunchManager()) {
        return;
    }
    if (!restartPolicy.allowRestart(steadyNow())) {
        createManagerLogEntry(i18n("INDI Web Manager keeps failing; not restarted again"));
        return;
    }
    createManagerLogEntry(i18n("INDI Web Manager will be started again in %1 s", QString::number(Supervision::restartDelay.count() / 1000.0)));
    profileToRestore = profile;
    restartTimer.start(Supervision::restartDelay);
}

void MainWindow::restartAfterFailure()
{
    const QString profile = profileToRestore;
    launchWebManager();
    if (webManagerStarted && !profile.isEmpty()) {
        profileToRestore = profile;
        profileTries = 0;
        profileTimer.start();
    }
}

void MainWindow::restoreProfile()
{
    if (!webManagerStarted || profileToRestore.isEmpty() || ++profileTries > profileTriesMaximum) {
        cancelRestart();
        return;
    }
    QJsonDocument document;
    const bool answers = getJSON(QUrl(webManagerURL() + QLatin1StringView(WebManagerClient::serverStatusPath)), document);
    // The wait let the event loop run: the user may have stopped it meanwhile.
    if (!answers || !webManagerStarted || profileToRestore.isEmpty()) {
        return;
    }
    profileTimer.stop();
    const QString profile = std::exchange(profileToRestore, QString());
    createManagerLogEntry(i18n("Starting the INDI server again with the profile %1", profile));
    // Through the box, as the start button does it.
    if (ui->profileBox->findText(profile) < 0) {
        ui->profileBox->addItem(profile);
    }
    ui->profileBox->setCurrentText(profile);
    startINDIServer();
}

void MainWindow::noteServerRunning(bool running, const QString &activeProfile)
{
    // Only the own web manager's server is watched. One that died answers no more;
    // its end is reported as such.
    if (!webManagerStarted || (!running && !(webManagerProcess && ChildProcesses::isRunning(webManagerProcess->processId())))) {
        return;
    }
    const QString profile = serverWatch.runningProfile();
    if (serverWatch.noteStatus(running, activeProfile)) {
        serverStoppedUnexpectedly(profile);
    }
}

void MainWindow::serverStoppedUnexpectedly(const QString &profile)
{
    createManagerLogEntry(i18n("INDI Server stopped unexpectedly"));
    reportServerStopped(profile);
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
            managerLog->closeFile();
            MessageBox::information(QStringLiteral("message"),
                                    i18n("The path for the selected log file does not exist or is not writeable.  Please create it or select "
                                         "another path.  The log file will not be saved until you do."));
        }
    } else {
        // Nothing more goes into it; what waits for a file goes into the next one.
        managerLog->closeFile();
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
    // The settings that follow the system while their Default box is ticked.
    const struct
    {
        bool (*useDefault)();
        void (*store)(const QString &);
        QString key;
    } defaults[] = {
        {&Options::iNDIPrefixDefault, &Options::setINDIPrefix, QStringLiteral("INDIPrefix")},
        {&Options::iNDIServerDefault, &Options::setINDIServerPath, QStringLiteral("INDIServerPath")},
        {&Options::iNDIDriversDefault, &Options::setINDIDriversPath, QStringLiteral("INDIDriversPath")},
        {&Options::gPhotoIOLIBSDefault, &Options::setGPhotoIOLIBS, QStringLiteral("GPhotoIOLIBS")},
        {&Options::gPhotoCAMLIBSDefault, &Options::setGPhotoCAMLIBS, QStringLiteral("GPhotoCAMLIBS")},
    };
    for (const auto &setting : defaults) {
        if (setting.useDefault()) {
            setting.store(getDefaultPath(setting.key));
        }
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
