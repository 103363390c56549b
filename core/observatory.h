// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "childprocesses.h"
#include "driverhealth.h"
#include "supervision.h"
#include "webmanagerclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>

class IndiClient;
class WebManagerRequests;

// What the program knows of the web manager and its INDI server, as of the last
// status poll. Every view renders this.
struct ObservatoryState
{
    // The program runs a web manager of its own.
    bool managerStarted = false;
    // That web manager runs but has not answered for a while.
    bool managerSilent = false;
    bool serverRunning = false;
    QString activeProfile;
    QStringList profiles;
    // The port of each profile, in the order of profiles.
    QStringList profilePorts;
    // The labels of the running server's drivers.
    QStringList drivers;
    // A tick has ended since the web manager went offline.
    bool polled = false;
    // The drivers of the active profile's server as that server tells of them, in the
    // order of drivers; empty while nothing is known of them.
    QList<DriverHealth> driverHealth;

    // The port of the first profile named exactly profile; empty when there is none.
    QString portOf(const QString &profile) const;

    bool operator==(const ObservatoryState &other) const;
    bool operator!=(const ObservatoryState &other) const
    {
        return !(*this == other);
    }
};

// The address of the web manager from the settings: "http://HOST:PORT".
QString webManagerURL();
// Where INDI clients reach the server of a profile on the web manager's host.
QString indiServerAddress(const QString &port);

// The program's own web manager and the status poll: it starts, stops and restarts
// the web manager, follows its INDI server once per second, and sends the server
// commands. Nothing here waits: every request and every stop goes on while the event
// loop runs, and the views learn of it through the signals.
class Observatory : public QObject
{
    Q_OBJECT

public:
    explicit Observatory(QObject *parent = nullptr);
    ~Observatory() override;

    const ObservatoryState &state() const
    {
        return current;
    }
    bool webManagerStarted() const
    {
        return started;
    }
    QProcess *webManagerProcess() const
    {
        return process;
    }

    // The poll, once per second while it runs; refresh() asks at once, unless a tick
    // is under way.
    void startPolling();
    void stopPolling();
    bool polling() const
    {
        return pollTimer.isActive();
    }
    void refresh();
    bool refreshing() const
    {
        return !tick.isNull();
    }

    // Starts the own web manager, after ending whatever web manager answers; earlier
    // failures no longer count.
    void startWebManager();
    // Stops the own web manager, or, when the program runs none, one that answers
    // anyway if the question allows. done follows when it is over.
    void stopWebManager(const std::function<void()> &done = {});
    // Stops whatever web manager answers: the own one, or another one if the question
    // allows. done follows when it is over, or at once when none answers.
    void stopAnyWebManager(const std::function<void()> &done = {});
    // At program exit, after the event loop: ends the own web manager and what it left,
    // waiting a bounded time.
    void stopBeforeExit();
    // Whether a web manager answers at the fixed local address or the configured one.
    void checkWebManagerOnline(const std::function<void(bool)> &done);

    // The question whether to end a web manager that the program did not start (every
    // one by name). Without one the answer is no.
    void setForeignManagerQuestion(const std::function<bool()> &ask)
    {
        askEndForeign = ask;
    }

    void startServer(const QString &profile);
    void stopServer(const std::function<void()> &done = {});
    // Restarts one driver of the running server, by its label.
    void restartDriver(const QString &label);
    // The connection to the running server that tells of its drivers.
    const IndiClient &indiClient() const
    {
        return *indi;
    }

    // Stores the default paths and sets the web manager's environment from the settings.
    void configureEnvironment();
    void setEnvironmentVariable(const QString &name, const QString &value);
    void setEnvironmentPath(const QString &name, const QString &path);

    // An entry made from the own web manager's output, kept for telling why it ended.
    void noteOutputEntry(const QString &entry);
    // Everything offline; the poll stops until a web manager is started.
    void setManagerOffline();

Q_SIGNALS:
    void stateChanged(const ObservatoryState &state);
    // A message for the log, to be stamped with the time.
    void logEntry(const QString &text);
    // A line for the log as it is.
    void logLine(const QString &entry);
    // Output of the own web manager, and the end of it.
    void outputReceived(QProcess *process, const QByteArray &output);
    void outputEnded();
    // Something stopped that nobody asked to stop.
    void serverStoppedUnexpectedly(const QString &profile);
    void managerEnded(QProcess::ExitStatus status, int exitCode, const QStringList &lastLines);
    void managerNotAnswering();
    // An end whose reason the user should read.
    void showLogRequested();
    // The profile that ran before a restart is started again.
    void profileRestarting(const QString &profile);
    // A driver stopped for good, or keeps being restarted; once until it runs again,
    // and never for a stop that the user asked for.
    void driverStopped(const QString &label);
    void driverRestartingOften(const QString &label, int restarts);
    // A tick of the poll has ended, changed or not.
    void refreshed();
    // The poll's timer fired; the tick follows.
    void pollTick();

private:
    friend struct ObservatoryTestAccess;

    void launch(const std::function<void()> &launched = {});
    void launchNow();
    void cancelRestart();
    void endOwnWebManager(const std::function<void()> &then);
    void endLeftOvers(const QList<ChildProcesses::Process> &processes, const std::function<void()> &then);
    void endForeignWebManagers(const std::function<void()> &then);
    // Passes on what the web manager wrote since the last time.
    void takeOutput();
    void managerClosed(int exitCode, QProcess::ExitStatus status);
    void managerEndedUnexpectedly(const QString &reason, const QStringList &lastLines, bool showReason);
    void restartAfterFailure();
    void restoreProfile();
    void noteServerRunning(bool running, const QString &activeProfile);
    void logRequestFailure(const QString &line);
    // One request of the tick; read learns whether it was answered, and whether with the
    // same bytes as the last time.
    void fetch(const char *path, const std::function<void(bool, bool, const QJsonDocument &)> &read);
    void endTick(bool running, const QString &activeProfile, const QStringList &drivers);
    void publish(const ObservatoryState &next);
    // The INDI connection and the drivers' health, for the state a tick has read.
    void followDrivers(ObservatoryState &next);
    void driversChanged();
    void tellDriverEvents();
    void driverMessage(const QString &device, const QString &text);
    // A command to the web manager (a request target below its address), with its
    // failure logged.
    void postCommand(const QByteArray &command);

    WebManagerRequests *requests;
    ObservatoryState current;
    QTimer pollTimer;

    bool started = false;
    QPointer<QProcess> process;
    // A stop under way, and what follows it.
    bool stopping = false;
    QList<std::function<void()>> afterStop;
    bool launching = false;
    QList<std::function<void()>> afterLaunch;
    // Processes being ended, and a sweep of the foreign ones under way.
    int endings = 0;
    std::function<bool()> askEndForeign;

    // The tick under way: its requests belong to this object, and go with it.
    QPointer<QObject> tick;
    QDeadlineTimer tickDeadline{QDeadlineTimer::Forever};
    QString tickURL;
    bool tickFailed = false;
    bool statusAnswered = false;
    // What this tick's answers said, kept while the answers stay the same.
    struct Profiles
    {
        QStringList names;
        QStringList ports;
    };
    Profiles tickProfiles;
    QStringList tickDrivers;
    struct Answer
    {
        QByteArray body;
        QJsonDocument document;
    };
    QHash<QByteArray, Answer> lastAnswers;
    WebManagerClient::RequestErrorLog requestErrors;
    WebManagerClient::SilenceWatch statusSilence;
    WebManagerClient::SilenceWatch indicatorSilence{WebManagerClient::silentIndicatorTime};

    IndiClient *indi;
    DriverHealthWatch driverWatch;
    bool followingDrivers = false;
    // The running drivers as their last answer listed them, read once per answer, for
    // matching them to the devices.
    QList<ListedDriver> tickListedDrivers;

    ServerWatch serverWatch;
    RestartPolicy restartPolicy;
    OutputTail recentOutput;
    QElapsedTimer webManagerClock;
    // An unexpected end waits for its left-overs to end before the restart is decided.
    bool restartPending = false;
    QTimer restartTimer;
    QTimer profileTimer;
    // What a burst of output took goes back to the system soon after.
    qint64 outputSinceRelease = 0;
    QTimer releaseTimer;
    // Output that trickles waits a moment, to be passed on with what follows.
    QTimer outputGathering;
    QElapsedTimer sinceOutputTaken;
    QString profileToRestore;
    int profileTries = 0;
    QPointer<QObject> profileCheck;
};
