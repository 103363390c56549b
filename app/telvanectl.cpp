// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// telvanectl: the web manager's server and drivers for scripts and remote shells,
// straight through the core, and the running program's own web manager and log over
// the session bus.
#include "buildinfo.h"
#include "driverprobe.h"
#include "options.h"
#include "scriptstatus.h"
#include "settingchecks.h"
#include "webmanagerapi.h"
#include "webmanagercommands.h"

#include <KLocalizedString>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace
{
// How long the INDI server may take to show its devices to the script: as long as the
// window waits before it calls a driver stopped.
const std::chrono::milliseconds probeTime = DriverHealthWatch::missingTime;
}

namespace
{
// The exit codes that scripts test. helpText() lists the same numbers, so both change together.
// The enum is unscoped, so its values pass as plain int to finish() and out of main().
enum Exit {
    Done = 0,
    Failed = 1,
    Usage = 2,
    NotRunning = 3,
    NoAnswer = 4,
    // Kept apart from Failed so that a script can tell a server that needs longer from a refused
    // request; timeout(1) of GNU coreutils ends with the same number.
    TimedOut = 124,
};

// Writes one line in the character set of the locale, for results only; messages go through err(),
// so a script can read standard output without sorting them out.
void out(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Into a pipe, stdio would otherwise collect the text in its buffer, and a reader of "log
    // --follow" would get new entries late and in batches.
    std::fflush(stdout);
}

// Needs no flush, as standard error is not fully buffered. The text is put in after translation,
// so a percent sign within it is not taken for a place marker.
void err(const QString &text)
{
    std::fputs(QStringLiteral("telvanectl: %1\n").arg(text).toLocal8Bit().constData(), stderr);
}

// Only asks the event loop to end and comes back to its caller, so a branch that goes on after it
// has to return by itself. It has no effect before app.exec() runs.
void finish(int code)
{
    QCoreApplication::exit(code);
}

// Written by hand instead of made by QCommandLineParser, which knows nothing of the commands and
// exit codes. The commands and options here have to match the forms in main(), and the 10 log
// entries the default in Request.
QString helpText()
{
    return i18n("Usage: telvanectl [--host HOST] [--port PORT] COMMAND [ARGUMENTS]\n"
                "\n"
                "Starts and stops the INDI server of the INDI Web Manager and tells its state, for\n"
                "scripts and remote shells. The server and driver commands talk straight to the\n"
                "web manager, with or without Telvane running; \"manager\" and \"log\" go through the\n"
                "running Telvane on the session bus.\n"
                "\n"
                "Commands:\n"
                "  status [--json]            the web manager, the server, its profile and address,\n"
                "                             the profiles and the drivers\n"
                "  profiles [--json]          the web manager's profiles\n"
                "  drivers [--json]           the running server's drivers and their states\n"
                "  start PROFILE [--wait S]   starts the server with PROFILE; 0 once it runs it\n"
                "  stop [--wait S]            stops the server; 0 once it is stopped\n"
                "  restart-driver LABEL       restarts a driver of the running server\n"
                "  wait server=running|stopped [--timeout S]\n"
                "                             waits until the server runs or is stopped\n"
                "  log [--follow] [--lines N] the last N entries of Telvane's log (10), and with\n"
                "                             --follow every new one until Telvane ends\n"
                "  manager start|stop         starts or stops Telvane's own web manager\n"
                "\n"
                "Options:\n"
                "  --host HOST, --port PORT   the web manager's address, instead of the one in\n"
                "                             Telvane's settings\n"
                "  --json                     one JSON document; status has the keys manager\n"
                "                             (\"online\", \"not answering\", \"offline\"), server\n"
                "                             (\"running\", \"stopped\"), profile, profiles, address\n"
                "                             and drivers, a list of {label, state, restarts,\n"
                "                             connected}\n"
                "  --wait S, --timeout S      seconds to wait at most; without them start and stop\n"
                "                             look once, and wait waits as long as it takes\n"
                "  -h, --help                 this text\n"
                "  -v, --version              the version\n"
                "\n"
                "Exit codes:\n"
                "  0    done, or running\n"
                "  1    the request failed (unknown profile or driver, web manager refused,\n"
                "       Telvane not running), with a message on standard error\n"
                "  2    wrong usage\n"
                "  3    status: the server is not running\n"
                "  4    the web manager does not answer\n"
                "  124  a --wait or wait ran out\n"
                "\n"
                "Session bus: the name org.telvane.telvane, object /Telvane, interface\n"
                "org.telvane.Telvane1.");
}

// The command line, read and checked.
struct Request
{
    // One of the verbs in main()'s forms. run() has no branch for another one, which would leave
    // the event loop running without an end.
    QString verb;
    // What follows the verb. main() has checked the number against the command's form, and run()
    // relies on that where it takes at(0).
    QStringList arguments;
    bool json = false;
    bool follow = false;
    // Set by --wait or --timeout, of which a command takes at most one. Unset is not the same as
    // 0: both make start look once, but a miss then ends with 1 when unset and with 124 after
    // "--wait 0".
    std::optional<int> seconds;
    int lines = 10;
};

// Carries out one request inside the event loop. run() chooses the command, the answers come in
// callbacks, and a command is over when one of them calls finish(). The callbacks hold this
// object's pointer, so it has to live until the loop has ended.
class Control : public QObject
{
    Q_OBJECT

public:
    // Asks for the web manager's address here, once, so --host and --port must already be in
    // Options when the object is made.
    explicit Control(const Request &request)
        : request(request)
        , commands(new WebManagerCommands(webManagerURL(), this))
    {
    }

    void run();

private:
    // The status, or the exit for a web manager that does not answer.
    void withStatus(const std::function<void(const ObservatoryState &)> &then);
    // Prints the message only. The caller still has to call finish(NoAnswer), which lets
    // showStatus() print its report first.
    void noAnswer(const StatusReading &reading);
    void status();
    void showStatus(const StatusReading &reading);
    // Adds what the INDI server says of the drivers, when its server runs.
    void withDriverHealth(const StatusReading &reading, const std::function<void(const StatusReading &)> &then);
    void start(const QString &profile);
    void stop();
    void restartDriver(const QString &label);
    // Looks until the server runs profile (any when empty) or is stopped; exits with
    // 0, or with orElse once the deadline has passed.
    void waitFor(bool running, const QString &profile, QDeadlineTimer deadline, int orElse, const QString &failure);
    // Calls a method of the running Telvane. then gets only a reply that is not an error and has
    // to end the program itself; a missing bus or an error ends it here with Failed.
    void call(const QString &method, const QVariantList &arguments, const std::function<void(const QDBusMessage &)> &then);
    void log();

    Request request;
    // A child of this object, which deletes it.
    WebManagerCommands *commands;

private Q_SLOTS:
    // A slot, because QDBusConnection::connect() in log() finds its receiver by the name and
    // signature in SLOT(). Renaming it or changing its parameter compiles there all the same, but
    // no entry would arrive.
    void printEntry(const QString &entry)
    {
        out(entry);
    }
};

void Control::run()
{
    const QString verb = request.verb;
    if (verb == QLatin1String("status")) {
        status();
    } else if (verb == QLatin1String("profiles")) {
        withStatus([this](const ObservatoryState &state) {
            if (request.json) {
                // Without profiles this prints an empty JSON list, so a script has a document to
                // read in that case too.
                out(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(state.profiles)).toJson(QJsonDocument::Compact)));
            } else {
                for (const QString &profile : state.profiles) {
                    out(profile);
                }
            }
            finish(Done);
        });
    } else if (verb == QLatin1String("drivers")) {
        // Reads the status itself instead of through withStatus(), which passes on the state
        // alone: withDriverHealth() also needs the reading's listed drivers.
        commands->readStatus([this](const StatusReading &reading) {
            if (reading.reach != StatusReading::Reach::Online) {
                noAnswer(reading);
                finish(NoAnswer);
                return;
            }
            withDriverHealth(reading, [this](const StatusReading &looked) {
                // The first argument would be the web manager's state in words. It stays empty
                // because only the list under "drivers" is taken out of the document.
                const QJsonObject json = statusJson(statusReport(QString(), looked.state));
                if (request.json) {
                    out(QString::fromUtf8(QJsonDocument(json.value(QStringLiteral("drivers")).toArray()).toJson(QJsonDocument::Compact)));
                } else {
                    const QList<DriverReport> drivers = driverReports(looked.state);
                    for (const DriverReport &driver : drivers) {
                        // A tab parts the fields, as a label may contain spaces. Both values go
                        // into one arg() call, so a "%2" within a label is left as it is.
                        out(QStringLiteral("%1\t%2").arg(driver.label, driver.state));
                    }
                }
                // Ends with 0 whether or not the server runs; "status" is the command whose exit
                // code tells that.
                finish(Done);
            });
        });
    } else if (verb == QLatin1String("start")) {
        start(request.arguments.at(0));
    } else if (verb == QLatin1String("stop")) {
        stop();
    } else if (verb == QLatin1String("restart-driver")) {
        restartDriver(request.arguments.at(0));
    } else if (verb == QLatin1String("wait")) {
        // main() lets only the two forms through, so whatever is not "server=running" is
        // "server=stopped".
        const bool running = request.arguments.at(0) == QLatin1String("server=running");
        // Without --timeout the deadline never passes and the exit code for a miss is never used.
        // "--timeout 0" gives a deadline that has already passed: one look, then 0 or 124.
        const QDeadlineTimer deadline = request.seconds ? QDeadlineTimer(std::chrono::seconds(*request.seconds)) : QDeadlineTimer(QDeadlineTimer::Forever);
        waitFor(running, QString(), deadline, TimedOut, i18n("The wait ran out"));
    } else if (verb == QLatin1String("manager")) {
        const bool starting = request.arguments.at(0) == QLatin1String("start");
        // A reply without an error counts as done, and its contents are not looked at.
        call(starting ? QStringLiteral("StartWebManager") : QStringLiteral("StopWebManager"), {}, [](const QDBusMessage &) {
            finish(Done);
        });
    } else if (verb == QLatin1String("log")) {
        log();
    }
}

void Control::noAnswer(const StatusReading &reading)
{
    err(i18n("The INDI Web Manager at %1 does not answer: %2", commands->address(), reading.failure));
}

// Passes the reading on with the drivers' health filled in, or unchanged when there is nothing to
// ask. In that second case then runs at once, before this method returns.
void Control::withDriverHealth(const StatusReading &reading, const std::function<void(const StatusReading &)> &then)
{
    // toUShort() gives 0 for text that is no port, such as an empty string or "70000", and the
    // check below takes 0 as no port to connect to.
    const quint16 port = reading.state.portOf(reading.state.activeProfile).toUShort();
    if (!reading.state.serverRunning || reading.listedDrivers.isEmpty() || port == 0) {
        then(reading);
        return;
    }
    // The drivers' states come from the INDI server itself, as in the window.
    DriverProbe::probe(Options::managerHostNameOrIP(), port, reading.listedDrivers, probeTime, this, [reading, then](const QList<DriverHealth> &health) {
        // The captured reading is constant within the lambda, so the health goes into a copy.
        StatusReading withHealth = reading;
        withHealth.state.driverHealth = health;
        then(withHealth);
    });
}

void Control::withStatus(const std::function<void(const ObservatoryState &)> &then)
{
    // then is captured by value: the caller's function object may be a temporary that is gone when
    // the answer comes.
    commands->readStatus([this, then](const StatusReading &reading) {
        if (reading.reach != StatusReading::Reach::Online) {
            noAnswer(reading);
            finish(NoAnswer);
            return;
        }
        then(reading.state);
    });
}

// Does not use withStatus(), which would end the program for a web manager that is not online. The
// report is wanted then too, as it names that very state.
void Control::status()
{
    commands->readStatus([this](const StatusReading &polled) {
        withDriverHealth(polled, [this](const StatusReading &reading) {
            showStatus(reading);
        });
    });
}

void Control::showStatus(const StatusReading &reading)
{
    // The text and the JSON document take the web manager's state and the address from this one
    // report, so the two forms agree.
    const QVariantMap report = statusReport(reachText(reading.reach), reading.state);
    if (request.json) {
        out(QString::fromUtf8(QJsonDocument(statusJson(report)).toJson(QJsonDocument::Compact)));
    } else {
        out(i18n("Web manager: %1 (%2)", report.value(QStringLiteral("manager")).toString(), commands->address()));
        if (reading.state.serverRunning) {
            out(i18n("Server: running profile %1 at %2", reading.state.activeProfile, report.value(QStringLiteral("address")).toString()));
        } else {
            out(i18n("Server: stopped"));
        }
        out(i18n("Profiles: %1", reading.state.profiles.join(QStringLiteral(", "))));
        const QList<DriverReport> drivers = driverReports(reading.state);
        for (const DriverReport &driver : drivers) {
            out(i18n("Driver: %1 (%2)", driver.label, driver.state));
        }
    }
    // Comes after the report, so a script that reads --json gets its document on standard output
    // even when the exit code is 4. It also comes before the server is judged: without an answer
    // the code is 4, not 3.
    if (reading.reach != StatusReading::Reach::Online) {
        noAnswer(reading);
        finish(NoAnswer);
        return;
    }
    // Lets a script write "telvanectl status && ..." for a step that needs the running server.
    finish(reading.state.serverRunning ? Done : NotRunning);
}

// Looks before it asks: an unknown profile or a server with another profile ends with Failed, and
// no request to start is sent. Otherwise it asks for the start and leaves it to waitFor() to
// confirm that the server runs this profile.
void Control::start(const QString &profile)
{
    withStatus([this, profile](const ObservatoryState &state) {
        if (!state.profiles.contains(profile)) {
            err(i18n("The INDI Web Manager has no profile %1", profile));
            finish(Failed);
            return;
        }
        if (state.serverRunning) {
            if (state.activeProfile == profile) {
                // The wanted state is there already, so a repeated start succeeds and does not
                // disturb the running server.
                finish(Done);
                return;
            }
            err(i18n("The INDI server runs profile %1; stop it first", state.activeProfile));
            finish(Failed);
            return;
        }
        // Set before the request goes out, so the time for its answer counts as well: with "--wait
        // 30" and an answer after 4 seconds, 26 are left for waitFor(). Without --wait it has
        // passed at once, and waitFor() looks a single time.
        const QDeadlineTimer deadline = QDeadlineTimer(std::chrono::seconds(request.seconds.value_or(0)));
        commands->startServer(profile, [this, profile, deadline](const QString &failure) {
            if (!failure.isEmpty()) {
                err(failure);
                finish(Failed);
                return;
            }
            // The code for a miss depends on whether the user set a time: 124 when that ran out, 1
            // when the one look did not find the server running.
            waitFor(true, profile, deadline, request.seconds ? TimedOut : Failed, i18n("The INDI server did not start with profile %1", profile));
        });
    });
}

// The counterpart of start(), with the same deadline and the same codes for a miss. A server that
// is already stopped counts as done without a request.
void Control::stop()
{
    withStatus([this](const ObservatoryState &state) {
        if (!state.serverRunning) {
            finish(Done);
            return;
        }
        const QDeadlineTimer deadline = QDeadlineTimer(std::chrono::seconds(request.seconds.value_or(0)));
        commands->stopServer([this, deadline](const QString &failure) {
            if (!failure.isEmpty()) {
                err(failure);
                finish(Failed);
                return;
            }
            // No profile is given, as a stopped server is recognised by its state alone.
            waitFor(false, QString(), deadline, request.seconds ? TimedOut : Failed, i18n("The INDI server did not stop"));
        });
    });
}

// The label has to equal one in the web manager's list, capitals and spaces included. Unlike
// start() and stop() this does not look again afterwards: 0 says that the request brought no
// failure, not that the driver is back.
void Control::restartDriver(const QString &label)
{
    withStatus([this, label](const ObservatoryState &state) {
        if (!state.serverRunning) {
            err(i18n("The INDI server is not running"));
            finish(Failed);
            return;
        }
        if (!state.drivers.contains(label)) {
            err(i18n("The INDI server runs no driver %1", label));
            finish(Failed);
            return;
        }
        commands->restartDriver(label, [](const QString &failure) {
            if (!failure.isEmpty()) {
                err(failure);
            }
            finish(failure.isEmpty() ? Done : Failed);
        });
    });
}

void Control::waitFor(bool running, const QString &profile, QDeadlineTimer deadline, int orElse, const QString &failure)
{
    // A web manager that does not answer meanwhile is waited for as well.
    commands->readStatus([this, running, profile, deadline, orElse, failure](const StatusReading &reading) {
        // The reference is good for this callback only; the timer below takes no part of the
        // reading along, and the next round reads a new one.
        const ObservatoryState &state = reading.state;
        // A reading without an answer proves nothing about the server. Without this condition
        // "wait server=stopped" could end with 0 merely because the web manager is out of reach.
        const bool answered = reading.reach == StatusReading::Reach::Online;
        if (answered && state.serverRunning == running && (profile.isEmpty() || state.activeProfile == profile)) {
            finish(Done);
            return;
        }
        // Checked after the look, so there is at least one look even with a passed deadline, and a
        // server found in the wanted state wins over a deadline that passed meanwhile.
        if (deadline.hasExpired()) {
            err(failure);
            finish(orElse);
            return;
        }
        // The pause never goes beyond the deadline: with 300 ms left and a longer poll interval,
        // the last look comes after 300 ms. An endless deadline is handled apart because its
        // remainingTime() is -1, which std::min would choose.
        const auto remaining = deadline.isForever() ? WebManagerClient::pollInterval
                                                    : std::min(WebManagerClient::pollInterval, std::chrono::milliseconds(deadline.remainingTime()));
        // The next round is set up only once this one has its answer, so a slow web manager does
        // not gather overlapping requests.
        QTimer::singleShot(remaining, this, [this, running, profile, deadline, orElse, failure]() {
            waitFor(running, profile, deadline, orElse, failure);
        });
    });
}

void Control::call(const QString &method, const QVariantList &arguments, const std::function<void(const QDBusMessage &)> &then)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Ends the program before anything is sent, thus without waiting for a callback. This is one
    // reason why run() has to be called from within the event loop.
    if (!bus.isConnected()) {
        err(i18n("There is no session bus, so Telvane cannot be asked"));
        finish(Failed);
        return;
    }
    QDBusMessage message
        = QDBusMessage::createMethodCall(QLatin1String(ScriptBus::service), QLatin1String(ScriptBus::path), QLatin1String(ScriptBus::interface), method);
    message.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [then](QDBusPendingCallWatcher *watcher) {
        // Deleted later, not here, because the watcher is still sending the signal that this
        // lambda handles.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // The bus itself gives this error when nobody holds the name, so the user can be told
            // that Telvane is not running, rather than that it failed to answer.
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
                err(i18n("Telvane is not running: nothing holds %1 on the session bus", QLatin1String(ScriptBus::service)));
            } else {
                err(i18n("Telvane did not answer: %1", reply.errorMessage()));
            }
            finish(Failed);
            return;
        }
        then(reply);
    });
}

void Control::log()
{
    // Shared by both ways of showing the log; with --follow it runs after the subscription.
    const auto recent = [this]() {
        call(QStringLiteral("RecentLog"), {request.lines}, [this](const QDBusMessage &reply) {
            // value(0) of a reply without arguments is an invalid QVariant, which becomes an empty
            // list: nothing is printed, and that is no error.
            const QStringList entries = reply.arguments().value(0).toStringList();
            for (const QString &entry : entries) {
                out(entry);
            }
            // With --follow the loop goes on: printEntry() prints what comes, and the service
            // watcher below ends the program.
            if (!request.follow) {
                finish(Done);
            }
        });
    };
    if (!request.follow) {
        recent();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Followed before the recent ones are asked for, so that nothing falls between.
    auto *ending = new QDBusServiceWatcher(QLatin1String(ScriptBus::service), bus, QDBusServiceWatcher::WatchForUnregistration, this);
    // Telvane's end is the regular end of following its log, so the exit code is 0 although the
    // message goes to standard error.
    connect(ending, &QDBusServiceWatcher::serviceUnregistered, this, []() {
        err(i18n("Telvane has ended"));
        finish(Done);
    });
    bus.connect(QLatin1String(ScriptBus::service),
                QLatin1String(ScriptBus::path),
                QLatin1String(ScriptBus::interface),
                QStringLiteral("LogEntry"),
                this,
                SLOT(printEntry(QString)));
    // Also notices a Telvane that is not running or a missing session bus: the watcher reports
    // only a name that goes away, so call() has to end the program in these cases.
    recent();
}
}

// Checks the whole command line before the event loop starts, so wrong usage ends with 2 before
// the web manager or the session bus is asked. Only a request that passed becomes a Control.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvanectl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TELVANE_VERSION_STRING));
    // Has to come before the first i18n() call, or the texts would not be looked up in Telvane's
    // catalogue.
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));

    QCommandLineParser parser;
    // Lets options stand after the command, as in "telvanectl start PROFILE --wait 30".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // The descriptions of the options stay empty, since helpText() is shown instead of the
    // parser's own help.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("HOST"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption wait(QStringLiteral("wait"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption follow(QStringLiteral("follow"), QString());
    const QCommandLineOption lines(QStringLiteral("lines"), QString(), QStringLiteral("N"));
    parser.addOptions({help, version, host, port, json, wait, timeout, follow, lines});

    const auto usage = [](const QString &problem) {
        err(problem);
        err(i18n("Try telvanectl --help"));
        return int(Usage);
    };
    // parse() instead of process(), which would print its own message and end the program with 1,
    // the code that here means a failed request.
    if (!parser.parse(QCoreApplication::arguments())) {
        return usage(parser.errorText());
    }
    // Help and version come before the command is checked, so "telvanectl start --help" works
    // without a profile.
    if (parser.isSet(help)) {
        out(helpText());
        return Done;
    }
    if (parser.isSet(version)) {
        out(QStringLiteral("telvanectl %1").arg(QStringLiteral(TELVANE_VERSION_STRING)));
        return Done;
    }

    Request request;
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return usage(i18n("No command given"));
    }
    request.verb = positional.takeFirst();
    request.arguments = positional;
    request.json = parser.isSet(json);
    request.follow = parser.isSet(follow);

    // What each command takes: its arguments and options.
    struct Form
    {
        const char *verb;
        int arguments;
        // The values that the first argument may have. Empty means that any text will do, such as
        // a profile's name, which only the web manager can judge.
        QStringList allowed;
        // Pointers to the option objects above, compared by address in the check below, so both
        // places must name the same objects.
        QList<const QCommandLineOption *> options;
    };
    // A new command needs a row here, a branch in Control::run() and its lines in helpText().
    const QList<Form> forms{
        {"status", 0, {}, {&json}},
        {"profiles", 0, {}, {&json}},
        {"drivers", 0, {}, {&json}},
        {"start", 1, {}, {&wait}},
        {"stop", 0, {}, {&wait}},
        {"restart-driver", 1, {}, {}},
        {"wait", 1, {QStringLiteral("server=running"), QStringLiteral("server=stopped")}, {&timeout}},
        {"log", 0, {}, {&follow, &lines}},
        {"manager", 1, {QStringLiteral("start"), QStringLiteral("stop")}, {}},
    };
    const auto form = std::find_if(forms.cbegin(), forms.cend(), [&request](const Form &form) {
        return request.verb == QLatin1String(form.verb);
    });
    if (form == forms.cend()) {
        return usage(i18n("Unknown command %1", request.verb));
    }
    // "wait server=paused" has the right number of arguments but no allowed value, so it ends here
    // with 2. value(0) gives an empty string where at(0) would need an argument to be there.
    if (request.arguments.size() != form->arguments || (!form->allowed.isEmpty() && !form->allowed.contains(request.arguments.value(0)))) {
        return usage(i18n("Wrong arguments for %1", request.verb));
    }
    // An option that the command would ignore is refused, so that "stop --timeout 5" does not look
    // as if it waited. --host and --port are not in this list and go with any command.
    for (const QCommandLineOption *option : {&json, &wait, &timeout, &follow, &lines}) {
        if (parser.isSet(*option) && !form->options.contains(option)) {
            return usage(i18n("%1 does not take --%2", request.verb, option->names().constLast()));
        }
    }
    for (const QCommandLineOption *option : {&wait, &timeout, &lines}) {
        // An option that is not given keeps the default in Request: 10 lines, and no seconds at
        // all.
        if (!parser.isSet(*option)) {
            continue;
        }
        bool number = false;
        // toInt() refuses "5s", an empty value and a number too large for int; a negative number
        // is caught by the second condition.
        const int value = parser.value(*option).toInt(&number);
        if (!number || value < 0) {
            return usage(i18n("--%1 takes a whole number of 0 or more", option->names().constLast()));
        }
        (option == &lines ? request.lines : request.seconds.emplace()) = value;
    }

    // The settings' address, unless told otherwise; nothing is stored.
    if (parser.isSet(host)) {
        Options::setManagerHostNameOrIP(parser.value(host));
    }
    if (parser.isSet(port)) {
        if (!settingPortNumber(parser.value(port))) {
            return usage(i18n("--port takes a port number from 1 to 65535"));
        }
        Options::setManagerPortNumber(parser.value(port));
    }

    // Made after the address is set, since its constructor reads it, and on the stack after app,
    // so it is gone before the application object is.
    Control control(request);
    // Runs once app.exec() is going. Called directly, a command that ends at once, as without a
    // session bus, would call finish() too early, and the loop would then never end.
    QTimer::singleShot(0, &control, &Control::run);
    return app.exec();
}

#include "telvanectl.moc"
