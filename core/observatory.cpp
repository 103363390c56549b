// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "observatory.h"

#include "externalprograms.h"
#include "freedmemory.h"
#include "indiclient.h"
#include "logentries.h"
#include "options.h"
#include "settingdefaults.h"
#include "statusreaders.h"
#include "webmanagerapi.h"
#include "webmanagerlaunch.h"
#include "webmanagerrequests.h"

#include <KLocalizedString>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QStringMatcher>
#include <QUrl>

#include <memory>
#include <utility>

namespace
{
// How long the sweep for stray web managers and INDI servers may take.
constexpr std::chrono::milliseconds killallTimeout{300};
// How long the own web manager gets to end on SIGTERM before it is killed, and how
// long after that before it is given up on.
constexpr std::chrono::milliseconds stopGrace{1500};
// At exit, what the web manager left on its way out gets this long after SIGTERM.
constexpr std::chrono::milliseconds lastSweepGrace{200};
// A restarted web manager is asked once a second, this often at most, whether it
// answers, before the profile that ran is started again.
constexpr int profileTriesMaximum = 30;
// Output of this size is a burst, whose memory is given back this long after it began
// (and again after each such size more).
constexpr qint64 burstSize = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds quietAfterBurst{1000};
// Output that trickles is taken in at once after a pause or once this much waits,
// and otherwise at most every outputGatherInterval.
constexpr qint64 outputGatherLimit = 64 * 1024;

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Each process once, in the order first listed.
QList<ChildProcesses::Process> distinct(const QList<ChildProcesses::Process> &processes)
{
    QList<ChildProcesses::Process> once;
    QSet<qint64> seen;
    for (const ChildProcesses::Process &process : processes) {
        if (!seen.contains(process.pid)) {
            seen.insert(process.pid);
            once.append(process);
        }
    }
    return once;
}

void runAll(QList<std::function<void()>> &continuations)
{
    const QList<std::function<void()>> due = std::exchange(continuations, {});
    for (const auto &continuation : due) {
        if (continuation) {
            continuation();
        }
    }
}
}

QString ObservatoryState::portOf(const QString &profile) const
{
    const qsizetype index = profiles.indexOf(profile);
    return index < 0 ? QString() : profilePorts.value(index);
}

bool ObservatoryState::operator==(const ObservatoryState &other) const
{
    return managerStarted == other.managerStarted && managerSilent == other.managerSilent && serverRunning == other.serverRunning
        && activeProfile == other.activeProfile && profiles == other.profiles && profilePorts == other.profilePorts && drivers == other.drivers
        && polled == other.polled && driverHealth == other.driverHealth;
}

QString webManagerURL()
{
    return QStringLiteral("http://%1:%2").arg(Options::managerHostNameOrIP(), Options::managerPortNumber());
}

QString indiServerAddress(const QString &port)
{
    return QStringLiteral("%1:%2").arg(Options::managerHostNameOrIP(), port);
}

Observatory::Observatory(QObject *parent)
    : QObject(parent)
    , requests(new WebManagerRequests(this))
    , indi(new IndiClient(this))
{
    using Clock = DriverHealthWatch::Clock;
    connect(indi, &IndiClient::connectedChanged, this, [this](bool connected) {
        driverWatch.connectionChanged(connected, Clock::now());
        driversChanged();
    });
    connect(indi, &IndiClient::deviceDefined, this, [this](const QString &device) {
        driverWatch.deviceDefined(device, Clock::now());
        driversChanged();
    });
    connect(indi, &IndiClient::deviceDeleted, this, [this](const QString &device) {
        driverWatch.deviceDeleted(device, Clock::now());
        driversChanged();
    });
    connect(indi, &IndiClient::deviceDriver, this, [this](const QString &device, const QString &executable) {
        driverWatch.deviceDriver(device, executable);
        driversChanged();
    });
    connect(indi, &IndiClient::deviceConnectionChanged, this, [this](const QString &device, bool connected) {
        driverWatch.deviceConnection(device, connected);
        driversChanged();
    });
    connect(indi, &IndiClient::message, this, &Observatory::driverMessage);

    pollTimer.setInterval(WebManagerClient::pollInterval);
    connect(&pollTimer, &QTimer::timeout, this, [this]() {
        Q_EMIT pollTick();
        refresh();
    });
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &Observatory::restartAfterFailure);
    profileTimer.setInterval(1000);
    connect(&profileTimer, &QTimer::timeout, this, &Observatory::restoreProfile);
    releaseTimer.setSingleShot(true);
    releaseTimer.setInterval(quietAfterBurst);
    connect(&releaseTimer, &QTimer::timeout, this, [this]() {
        outputSinceRelease = 0;
        releaseFreedMemory();
    });
    outputGathering.setSingleShot(true);
    connect(&outputGathering, &QTimer::timeout, this, &Observatory::takeOutput);
}

Observatory::~Observatory()
{
    // A web manager still running is killed with its QProcess; its end is no news.
    if (process) {
        process->disconnect(this);
    }
}

void Observatory::startPolling()
{
    pollTimer.start();
}

void Observatory::stopPolling()
{
    pollTimer.stop();
}

// --- the status poll --------------------------------------------------------------

void Observatory::refresh()
{
    // One tick at a time: a second would be overwritten by the first one's older answers.
    if (tick) {
        return;
    }
    // The requests share one deadline, so that a web manager that does not answer holds
    // the poll once per tick, and one address: a host chosen meanwhile is asked from the
    // next tick on.
    tick = new QObject(this);
    tickDeadline = QDeadlineTimer(WebManagerClient::requestTimeout);
    tickURL = webManagerURL();
    tickFailed = false;
    statusAnswered = false;
    fetch(WebManagerClient::serverStatusPath, [this](bool answered, bool, const QJsonDocument &status) {
        statusAnswered = answered;
        QString activeProfile;
        const bool running = answered && readServerStatus(status, activeProfile);
        // A web manager that did not answer says nothing about its server.
        if (answered) {
            noteServerRunning(running, activeProfile);
        }
        fetch(WebManagerClient::profilesPath, [this, running, activeProfile](bool profilesAnswered, bool unchanged, const QJsonDocument &profiles) {
            // What the same answer said last time is still true.
            if (!profilesAnswered) {
                tickProfiles = {};
            } else if (!unchanged) {
                tickProfiles = {readProfiles(profiles), readProfilePorts(profiles)};
            }
            if (!running) {
                endTick(false, activeProfile, {});
                return;
            }
            fetch(WebManagerClient::runningDriversPath, [this, activeProfile](bool driversAnswered, bool unchanged, const QJsonDocument &list) {
                if (!driversAnswered) {
                    tickDrivers.clear();
                    tickListedDrivers.clear();
                } else if (!unchanged) {
                    QString drivers;
                    tickDrivers = readRunningDrivers(list, drivers) ? drivers.split(QLatin1Char('\n')) : QStringList();
                    tickListedDrivers = readListedDrivers(list);
                }
                endTick(true, activeProfile, tickDrivers);
            });
        });
    });
}

void Observatory::fetch(const char *path, const std::function<void(bool, bool, const QJsonDocument &)> &read)
{
    // Gone offline while the answer before was read: the tick is over.
    if (!tick) {
        return;
    }
    const QUrl url(tickURL + QLatin1StringView(path));
    requests->get(url, tickDeadline, tick, [this, url, key = QByteArray(path), read, asked = tick](const RequestAnswer &answer) {
        // An answer given up on before it went out comes from the event loop: by then
        // this tick may be over.
        if (tick != asked) {
            return;
        }
        // The same bytes as last time: the same document, not parsed again.
        const auto last = lastAnswers.constFind(key);
        if (answer.outcome == RequestAnswer::Outcome::Finished && !answer.failed && last != lastAnswers.cend() && last->body == answer.body) {
            read(true, true, last->document);
            return;
        }
        QJsonDocument document;
        QString failure;
        const bool answered = readJsonAnswer(answer, url, document, failure);
        tickFailed = tickFailed || !answered;
        if (answered) {
            lastAnswers.insert(key, {answer.body, document});
        } else {
            lastAnswers.remove(key);
        }
        if (!failure.isEmpty()) {
            logRequestFailure(failure);
        }
        read(answered, false, document);
    });
}

void Observatory::endTick(bool running, const QString &activeProfile, const QStringList &drivers)
{
    if (tick) {
        tick->deleteLater();
    }
    tick = nullptr;

    ObservatoryState next = current;
    next.polled = true;
    next.serverRunning = running;
    next.activeProfile = activeProfile;
    next.profiles = tickProfiles.names;
    next.profilePorts = tickProfiles.ports;
    next.drivers = drivers;
    // A tick answered in part is shown as one not answered at all: the views then never
    // tell of different states, and nothing of an older tick outlives a failure.
    if (tickFailed) {
        next.serverRunning = false;
        next.activeProfile.clear();
        next.profiles.clear();
        next.profilePorts.clear();
        next.drivers.clear();
        tickProfiles = {};
        tickDrivers.clear();
        tickListedDrivers.clear();
        lastAnswers.clear();
    }

    if (requestErrors.endTick() && started) {
        Q_EMIT logEntry(i18n("INDI: The INDI Web Manager answers again"));
    }
    const bool ownManagerRuns = started && process && process->state() != QProcess::NotRunning;
    const bool notAnswering = statusSilence.note(ownManagerRuns, statusAnswered);
    indicatorSilence.note(ownManagerRuns, statusAnswered);
    next.managerSilent = indicatorSilence.silent();
    followDrivers(next);
    publish(next);
    if (notAnswering) {
        Q_EMIT managerNotAnswering();
    }
    Q_EMIT refreshed();
}

void Observatory::publish(const ObservatoryState &next)
{
    if (next == current) {
        return;
    }
    current = next;
    Q_EMIT stateChanged(current);
}

void Observatory::logRequestFailure(const QString &line)
{
    // Silent while the web manager is not ours: the poll asks whether anything answers.
    if (started && requestErrors.failed(line)) {
        Q_EMIT logEntry(line);
    }
}

void Observatory::setManagerOffline()
{
    if (tick) {
        requests->drop(tick);
        tick->deleteLater();
        tick = nullptr;
    }
    tickProfiles = {};
    tickDrivers.clear();
    tickListedDrivers.clear();
    lastAnswers.clear();
    pollTimer.stop();
    indi->stop();
    driverWatch.setDrivers({}, DriverHealthWatch::Clock::now());
    driverWatch.takeEvents();
    publish(ObservatoryState());
}

void Observatory::checkWebManagerOnline(const std::function<void(bool)> &done)
{
    // Both are always asked; either answering is enough.
    struct Count
    {
        int left = 2;
        bool online = false;
    };
    auto count = std::make_shared<Count>();
    const auto ask = [this, count, done](const QUrl &url) {
        requests->get(url, QDeadlineTimer(QDeadlineTimer::Forever), this, [this, url, count, done](const RequestAnswer &answer) {
            QJsonDocument document;
            QString failure;
            count->online = readJsonAnswer(answer, url, document, failure) || count->online;
            if (!failure.isEmpty()) {
                logRequestFailure(failure);
            }
            if (--count->left == 0) {
                done(count->online);
            }
        });
    };
    ask(QUrl(ExternalPrograms::localWebManagerStatus));
    ask(QUrl(webManagerURL() + QLatin1StringView(WebManagerClient::serverStatusPath)));
}

// --- the INDI server ----------------------------------------------------------------

void Observatory::startServer(const QString &profile)
{
    // A name with a lone surrogate would go out as another name.
    if (!profile.isValidUtf16()) {
        Q_EMIT logEntry(i18n("INDI: A profile name that is not valid text was not sent to the INDI Web Manager"));
        return;
    }
    serverWatch.startRequested();
    // A server started anew starts a new night of its drivers, whatever a stop before
    // it left.
    driverWatch.setDrivers({}, DriverHealthWatch::Clock::now());
    driverWatch.takeEvents();
    postCommand(WebManagerClient::startCommandTarget(profile));
}

void Observatory::stopServer(const std::function<void()> &done)
{
    serverWatch.stopRequested();
    driverWatch.userStopsServer();
    const QUrl url(webManagerURL() + QLatin1StringView(WebManagerClient::stopPath));
    requests->post(url, this, [this, url, done](const RequestAnswer &answer) {
        if (const QString failure = commandFailureText(answer, url.toDisplayString()); !failure.isEmpty()) {
            Q_EMIT logEntry(failure);
            // The server runs on: what its drivers do is news again.
            driverWatch.userStopFailed();
        }
        if (done) {
            done();
        }
    });
}

void Observatory::noteServerRunning(bool running, const QString &activeProfile)
{
    // Only the own web manager's server is watched. One that died answers no more; its
    // end is reported as such.
    if (!started || (!running && !(process && ChildProcesses::isRunning(process->processId())))) {
        return;
    }
    const QString profile = serverWatch.runningProfile();
    if (serverWatch.noteStatus(running, activeProfile)) {
        Q_EMIT logEntry(i18n("INDI Server stopped unexpectedly"));
        Q_EMIT serverStoppedUnexpectedly(profile);
    }
}

// --- the own web manager ----------------------------------------------------------

void Observatory::startWebManager()
{
    // Asked for: earlier failures no longer count.
    restartPolicy.reset();
    launch();
}

void Observatory::launch(const std::function<void()> &launched)
{
    cancelRestart();
    // A start asked for while one is under way is that start.
    afterLaunch.append(launched);
    if (launching) {
        return;
    }
    launching = true;
    stopAnyWebManager([this]() {
        // What an instance that was killed left behind may hold the INDI server's port:
        // it goes first.
        if (!Supervision::endWhatDeadInstancesLeft) {
            launchNow();
            return;
        }
        ++endings;
        auto *ending = ChildProcesses::Ending::startLeftByDeadInstances(ChildProcesses::endGrace, this);
        connect(ending, &ChildProcesses::Ending::finished, this, [this](const QList<ChildProcesses::Process> &ended) {
            --endings;
            for (const ChildProcesses::Process &left : ended) {
                Q_EMIT logEntry(leftOverEndedText(left.pid, left.name));
            }
            launchNow();
        });
    });
}

void Observatory::launchNow()
{
    launching = false;
    cancelRestart();
    // The one before has ended; deleted later, as one of its signals may have led here.
    if (process) {
        process->disconnect(this);
        process->deleteLater();
    }
    outputGathering.stop();
    sinceOutputTaken.invalidate();
    process = new QProcess(this);
    QProcess *own = process;
    Q_EMIT logEntry(i18n("INDI Web Manager Started."));
    // Its last words come before the news of its end, whoever hears of it and also
    // when it was stopped: connected first, and kept when the end is the stop's.
    connect(own, &QProcess::finished, this, &Observatory::takeOutput);
    connect(own, &QProcess::finished, this, &Observatory::managerClosed);
    own->setProcessChannelMode(QProcess::MergedChannels);
    connect(own, &QProcess::readyReadStandardOutput, this, [this, own]() {
        const qint64 since = sinceOutputTaken.isValid() ? sinceOutputTaken.elapsed() : outputGatherInterval;
        if (since >= outputGatherInterval || own->bytesAvailable() >= outputGatherLimit) {
            takeOutput();
        } else if (!outputGathering.isActive()) {
            outputGathering.start(int(outputGatherInterval - since));
        }
    });
    // A web manager that never ran must not show as online. Queued, so that the state
    // below is in place before the failure is handled.
    connect(
        own,
        &QProcess::errorOccurred,
        this,
        [this, own = QPointer<QProcess>(own)](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart || !own || own != process || !started) {
                return;
            }
            started = false;
            Q_EMIT logEntry(i18n("INDI Web Manager could not be started: %1", own->errorString()));
            setManagerOffline();
        },
        Qt::QueuedConnection);
    // Marked, so that what it starts is known as ours even after it lost its parent; it
    // goes when the program goes, however the program ends; and a burst of its output
    // does not hold it up while the log takes in what came before.
    own->setProcessEnvironment(ChildProcesses::familyEnvironment());
    own->setChildProcessModifier([]() {
        ChildProcesses::dieWithParent();
        ChildProcesses::enlargeOutputPipe();
    });

    const QString program = indiWebExecutable(Options::iNDIWebVENVPath());
    const QStringList arguments = webManagerArguments(::storedWebManagerSettings());
    Q_EMIT logEntry(webManagerCommandLine(program, arguments));
    recentOutput.clear();
    serverWatch.forget();
    webManagerClock.start();
    own->start(program, arguments, QIODevice::ReadWrite);

    started = true;
    ObservatoryState next = current;
    next.managerStarted = true;
    publish(next);
    startPolling();
    runAll(afterLaunch);
}

void Observatory::stopAnyWebManager(const std::function<void()> &done)
{
    if (started) {
        stopWebManager(done);
        return;
    }
    checkWebManagerOnline([this, done](bool online) {
        if (online) {
            stopWebManager(done);
        } else if (done) {
            done();
        }
    });
}

void Observatory::stopWebManager(const std::function<void()> &done)
{
    cancelRestart();
    afterStop.append(done);
    if (stopping) {
        return;
    }
    stopping = true;
    const auto finished = [this]() {
        stopping = false;
        Q_EMIT logEntry(i18n("INDI Web Manager Shut down successfully."));
        setManagerOffline();
        runAll(afterStop);
    };

    if (started) {
        // Its end from now on is the stop's, not one to report or restart after.
        if (process) {
            disconnect(process, &QProcess::finished, this, &Observatory::managerClosed);
        }
        const auto endIt = [this, finished]() {
            // The web manager may have ended and asked for a restart meanwhile.
            cancelRestart();
            endOwnWebManager([this, finished]() {
                started = false;
                serverWatch.forget();
                finished();
            });
        };
        if (serverWatch.running()) {
            // Its INDI server runs in a session of its own and would outlive it.
            stopServer(endIt);
        } else {
            endIt();
        }
        return;
    }

    if (!askEndForeign || !askEndForeign()) {
        stopping = false;
        setManagerOffline();
        runAll(afterStop);
        return;
    }
    endForeignWebManagers(finished);
}

void Observatory::endForeignWebManagers(const std::function<void()> &then)
{
    // Not ours, so nothing tells what belongs to it: the user agreed to end every web
    // manager and INDI server by name.
    auto *sweep = new QProcess(this);
    auto *limit = new QTimer(sweep);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, sweep, &QProcess::kill);
    ++endings;
    const auto over = [this, sweep, then]() {
        --endings;
        sweep->disconnect();
        sweep->deleteLater();
        then();
    };
    connect(sweep, &QProcess::finished, this, over);
    connect(sweep, &QProcess::errorOccurred, this, [sweep, over](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && sweep->state() == QProcess::NotRunning) {
            over();
        }
    });
    limit->start(killallTimeout);
    sweep->start(ExternalPrograms::killall, {QStringLiteral("Python"), QStringLiteral("indi-web"), QStringLiteral("indiserver")}, QIODevice::ReadWrite);
}

void Observatory::cancelRestart()
{
    // Also a restart still to be decided once the left-overs have ended.
    restartPending = false;
    restartTimer.stop();
    profileTimer.stop();
    profileToRestore.clear();
    if (profileCheck) {
        requests->drop(profileCheck);
        delete profileCheck;
    }
}

void Observatory::endOwnWebManager(const std::function<void()> &then)
{
    QProcess *own = process;
    if (!own) {
        endLeftOvers(ChildProcesses::family(0), then);
        return;
    }
    // Our own stop is not an exit worth reporting.
    disconnect(own, &QProcess::finished, this, &Observatory::managerClosed);
    // Both ends run side by side: what it started is taken while it runs, when it is
    // still known as its descendants, and is ended with it; what it leaves on its way
    // out comes after.
    auto waiting = std::make_shared<int>(2);
    const auto joined = [this, waiting, then]() {
        if (--*waiting == 0) {
            endLeftOvers(ChildProcesses::family(0), then);
        }
    };
    endLeftOvers(ChildProcesses::family(own->processId()), joined);
    if (own->state() == QProcess::NotRunning) {
        joined();
        return;
    }
    auto gone = std::make_shared<bool>(false);
    const auto ended = [joined, gone]() {
        if (!std::exchange(*gone, true)) {
            joined();
        }
    };
    connect(own, &QProcess::finished, this, ended);
    // SIGTERM, SIGKILL after the grace, and after as long again it is given up on.
    auto *kill = new QTimer(own);
    kill->setSingleShot(true);
    connect(kill, &QTimer::timeout, own, [own, ended]() {
        own->kill();
        QTimer::singleShot(stopGrace, own, ended);
    });
    kill->start(stopGrace);
    own->terminate();
}

void Observatory::endLeftOvers(const QList<ChildProcesses::Process> &processes, const std::function<void()> &then)
{
    ++endings;
    auto *ending = ChildProcesses::Ending::start(distinct(processes), ChildProcesses::endGrace, this);
    connect(ending, &ChildProcesses::Ending::finished, this, [this, then](const QList<ChildProcesses::Process> &ended) {
        --endings;
        for (const ChildProcesses::Process &left : ended) {
            Q_EMIT logEntry(leftOverEndedText(left.pid, left.name));
        }
        if (then) {
            then();
        }
    });
}

void Observatory::stopBeforeExit()
{
    const bool ownRuns = started || stopping;
    // Also what is still being ended after a crash, or before a start.
    if (!ownRuns && endings == 0) {
        return;
    }
    cancelRestart();
    // The event loop has ended: what is left is done here, within a bounded time. The web
    // manager's grace and that of what it started run side by side; what it leaves on
    // its way out is given little time.
    QList<ChildProcesses::Process> ended;
    if (process && ownRuns) {
        // What it wrote before still reaches the log.
        takeOutput();
        process->disconnect(this);
        const QList<ChildProcesses::Process> leftOvers = ChildProcesses::family(process->processId());
        QElapsedTimer sinceTerminate;
        sinceTerminate.start();
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
        }
        ended = ChildProcesses::end(distinct(leftOvers), ChildProcesses::endGrace);
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(int(std::max<qint64>(0, stopGrace.count() - sinceTerminate.elapsed())))) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
    ended += ChildProcesses::end(ChildProcesses::family(0), lastSweepGrace);
    for (const ChildProcesses::Process &left : std::as_const(ended)) {
        Q_EMIT logEntry(leftOverEndedText(left.pid, left.name));
    }
    started = false;
    stopping = false;
    if (ownRuns) {
        Q_EMIT logEntry(i18n("INDI Web Manager Shut down successfully."));
    }
}

void Observatory::noteOutputEntry(const QString &entry)
{
    recentOutput.add(entry);
    // indiserver's own word when it ends a driver for good, where the web manager
    // passes the server's log on (1.1.0 writes it to a file): without it the devices'
    // absence tells only after DriverHealthWatch::missingTime.
    // The words looked for first: a burst of output holds none, and the expression
    // reads all of it.
    static const QStringMatcher gaveUpWords(QStringLiteral(": Terminated after #"));
    static const QRegularExpression gaveUp(QStringLiteral("Driver (\\S+): Terminated after #(\\d+) restarts"));
    if (gaveUpWords.indexIn(entry) < 0) {
        return;
    }
    if (const QRegularExpressionMatch match = gaveUp.match(entry); match.hasMatch()) {
        driverWatch.serverGaveUp(match.captured(1), match.captured(2).toInt());
        driversChanged();
    }
}

void Observatory::takeOutput()
{
    outputGathering.stop();
    if (!process) {
        return;
    }
    const QByteArray output = process->readAll();
    if (output.isEmpty()) {
        return;
    }
    sinceOutputTaken.start();
    // The heap that a burst grew stays with the program otherwise, all night.
    outputSinceRelease += output.size();
    if (outputSinceRelease >= burstSize && !releaseTimer.isActive()) {
        releaseTimer.start();
    }
    Q_EMIT outputReceived(process, output);
}

void Observatory::managerClosed(int exitCode, QProcess::ExitStatus status)
{
    Q_EMIT outputEnded();
    const auto runTime = webManagerClock.isValid() ? std::chrono::milliseconds(webManagerClock.elapsed()) : std::chrono::milliseconds::max();
    const bool attention = endNeedsAttention(status, exitCode, runTime);
    started = false;
    managerEndedUnexpectedly(unexpectedEndText(status, exitCode), attention ? recentOutput.lines() : QStringList(), attention);
    Q_EMIT managerEnded(status, exitCode, recentOutput.lines());
}

void Observatory::managerEndedUnexpectedly(const QString &reason, const QStringList &lastLines, bool showReason)
{
    // A server the user has just stopped is not started again.
    const QString profile = serverWatch.stopPending() ? QString() : serverWatch.runningProfile();
    serverWatch.forget();
    Q_EMIT logEntry(reason);
    if (!lastLines.isEmpty()) {
        Q_EMIT logEntry(i18n("Last output of the INDI Web Manager:"));
        for (const QString &line : lastLines) {
            Q_EMIT logLine(line);
        }
    }
    if (showReason) {
        Q_EMIT showLogRequested();
    }
    setManagerOffline();
    // Its INDI server and drivers would live on without it, and the next web manager
    // would adopt a server whose drivers it does not know. A start or stop meanwhile
    // decides instead of the restart.
    restartPending = true;
    endLeftOvers(ChildProcesses::family(0), [this, profile]() {
        if (!std::exchange(restartPending, false) || !Options::autoLaunchManager() || started) {
            return;
        }
        if (!restartPolicy.allowRestart(steadyNow())) {
            Q_EMIT logEntry(i18n("INDI Web Manager keeps failing; not restarted again"));
            return;
        }
        Q_EMIT logEntry(i18n("INDI Web Manager will be started again in %1 s", QString::number(Supervision::restartDelay.count() / 1000.0)));
        profileToRestore = profile;
        restartTimer.start(Supervision::restartDelay);
    });
}

void Observatory::restartAfterFailure()
{
    const QString profile = profileToRestore;
    launch([this, profile]() {
        if (started && !profile.isEmpty()) {
            profileToRestore = profile;
            profileTries = 0;
            profileTimer.start();
        }
    });
}

void Observatory::restoreProfile()
{
    if (!started || profileToRestore.isEmpty() || ++profileTries > profileTriesMaximum) {
        cancelRestart();
        return;
    }
    // One question at a time.
    if (profileCheck) {
        return;
    }
    profileCheck = new QObject(this);
    const QUrl url(webManagerURL() + QLatin1StringView(WebManagerClient::serverStatusPath));
    requests->get(url, QDeadlineTimer(QDeadlineTimer::Forever), profileCheck, [this, url](const RequestAnswer &answer) {
        profileCheck->deleteLater();
        profileCheck = nullptr;
        QJsonDocument document;
        QString failure;
        const bool answers = readJsonAnswer(answer, url, document, failure);
        if (!failure.isEmpty()) {
            logRequestFailure(failure);
        }
        if (!answers || !started || profileToRestore.isEmpty()) {
            return;
        }
        profileTimer.stop();
        const QString profile = std::exchange(profileToRestore, QString());
        Q_EMIT logEntry(i18n("Starting the INDI server again with the profile %1", profile));
        Q_EMIT profileRestarting(profile);
        startServer(profile);
    });
}

// --- the environment ----------------------------------------------------------------

void Observatory::configureEnvironment()
{
    // The settings that follow the system while their Default box is ticked.
    followDefaultPaths();

    setEnvironmentVariable(QStringLiteral("PATH"), environmentPath(Options::systemPython(), Options::iNDIServerPath(), Options::iNDIDriversPath()));
    setEnvironmentPath(QStringLiteral("GSCDAT"), Options::gSCPath());
}

void Observatory::setEnvironmentVariable(const QString &name, const QString &value)
{
    // The file-system encoding, so that a path reaches the children as it is named.
    qputenv(name.toUtf8().constData(), QFile::encodeName(value));
    Q_EMIT logEntry(exportLine(name, value));
}

void Observatory::setEnvironmentPath(const QString &name, const QString &path)
{
    if (QFileInfo::exists(path)) {
        setEnvironmentVariable(name, path);
        return;
    }
    Q_EMIT logEntry(i18n("The Path for the %1 environment variable does not exist on this system.  Please check your settings.  The stated path was: ", name)
                    + path);
}

// --- the drivers of the running server ----------------------------------------------

void Observatory::followDrivers(ObservatoryState &next)
{
    const auto now = DriverHealthWatch::Clock::now();
    const QScopedValueRollback following(followingDrivers, true);
    // A tick that failed says nothing of the server: the connection stays, and so does
    // what it knows, but nothing of it is shown.
    if (tickFailed) {
        next.driverHealth.clear();
        return;
    }
    const quint16 port = next.serverRunning ? next.portOf(next.activeProfile).toUShort() : 0;
    if (port == 0) {
        indi->stop();
        driverWatch.setDrivers({}, now);
        driverWatch.takeEvents();
        next.driverHealth.clear();
        return;
    }
    indi->start(Options::managerHostNameOrIP(), port);
    driverWatch.setDrivers(tickListedDrivers, now);
    driverWatch.update(now);
    next.driverHealth = driverWatch.healthAtLastUpdate();
    tellDriverEvents();
}

void Observatory::driversChanged()
{
    // Within a tick the tick's own state follows; no mix of the old one goes out.
    if (followingDrivers) {
        return;
    }
    // Between ticks the server's word changes only what is known of the drivers.
    if (driverWatch.update(DriverHealthWatch::Clock::now()) && current.serverRunning) {
        ObservatoryState next = current;
        next.driverHealth = driverWatch.healthAtLastUpdate();
        publish(next);
    }
    tellDriverEvents();
}

void Observatory::tellDriverEvents()
{
    const QList<DriverEvent> events = driverWatch.takeEvents();
    for (const DriverEvent &event : events) {
        switch (event.kind) {
        case DriverEvent::Kind::Restarted:
            Q_EMIT logEntry(i18n("INDI: driver %1 stopped and was restarted (%2)", event.name, QString::number(event.count)));
            break;
        case DriverEvent::Kind::RestartingOften:
            Q_EMIT logEntry(i18n("INDI: driver %1 restarted %2 times within ten minutes", event.name, QString::number(event.count)));
            Q_EMIT driverRestartingOften(event.name, event.count);
            break;
        case DriverEvent::Kind::Stopped:
            Q_EMIT logEntry(i18n("INDI: driver %1 stopped", event.name));
            Q_EMIT driverStopped(event.name);
            break;
        case DriverEvent::Kind::GaveUp:
            Q_EMIT logEntry(i18n("INDI: the INDI server gave up driver %1 after %2 restarts", event.name, QString::number(event.count)));
            Q_EMIT driverStopped(event.name);
            break;
        case DriverEvent::Kind::DeviceConnected:
            Q_EMIT logEntry(i18n("INDI: device %1 connected", event.name));
            break;
        case DriverEvent::Kind::DeviceDisconnected:
            Q_EMIT logEntry(i18n("INDI: device %1 disconnected", event.name));
            break;
        }
    }
}

void Observatory::driverMessage(const QString &device, const QString &text)
{
    const bool worthTelling = text.startsWith(QLatin1String("[ERROR]")) || text.startsWith(QLatin1String("[WARNING]"));
    if (!worthTelling && !Options::showAllDriverMessages()) {
        return;
    }
    Q_EMIT logEntry(device.isEmpty() ? i18n("INDI: %1", text) : i18n("INDI: %1: %2", device, text));
}

void Observatory::restartDriver(const QString &label)
{
    Q_EMIT logEntry(i18n("INDI: restarting driver %1", label));
    driverWatch.userRestarts(label, DriverHealthWatch::Clock::now());
    postCommand(WebManagerClient::restartDriverTarget(label));
}

void Observatory::postCommand(const QByteArray &command)
{
    requests->postCommand(QUrl(webManagerURL()), command, this, [this](const QString &failure) {
        if (!failure.isEmpty()) {
            Q_EMIT logEntry(failure);
        }
    });
}
