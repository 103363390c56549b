// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "webmanagercommands.h"

#include "statusreaders.h"
#include "webmanagerapi.h"
#include "webmanagerclient.h"
#include "webmanagerrequests.h"

#include <QJsonDocument>
#include <QUrl>

#include <cstring>
#include <memory>

namespace
{
constexpr char driverRestartPrefix[] = "/api/drivers/restart/";

struct Reading
{
    StatusReading result;
    QDeadlineTimer deadline;
    QJsonDocument profiles;
};
}

// The label goes through the start command's encoder, then as many bytes as startPathPrefix has
// are cut from the front and the restart prefix takes their place. This holds only while
// startCommandTarget() puts exactly that prefix first.
QByteArray driverRestartTarget(const QString &label)
{
    // The start command's encoding, "." and ".." included, without its prefix.
    return driverRestartPrefix + WebManagerClient::startCommandTarget(label).mid(qsizetype(std::strlen(WebManagerClient::startPathPrefix)));
}

QString reachText(StatusReading::Reach reach)
{
    switch (reach) {
    case StatusReading::Reach::Online:
        return QStringLiteral("online");
    case StatusReading::Reach::NotAnswering:
        return QStringLiteral("not answering");
    // Leaves the switch, so that a value outside the enum also reads as offline.
    case StatusReading::Reach::Offline:
        break;
    }
    return QStringLiteral("offline");
}

WebManagerCommands::WebManagerCommands(const QString &base, QObject *parent)
    : QObject(parent)
    , base(base)
    , requests(new WebManagerRequests(this))
{
}

void WebManagerCommands::readStatus(const std::function<void(const StatusReading &)> &done)
{
    // Shared by the callbacks below, because readStatus() returns before the first answer comes.
    auto reading = std::make_shared<Reading>();
    // Set once for up to three requests that follow each other: the time one of them takes is
    // missing from the next ones.
    reading->deadline = QDeadlineTimer(WebManagerClient::requestTimeout);
    // Each answer read as JSON; the first failure ends the reading.
    auto fetch = std::make_shared<std::function<void(const char *, std::function<void(const QJsonDocument &)>)>>();
    *fetch = [this, reading, done](const char *path, std::function<void(const QJsonDocument &)> read) {
        const QUrl url(base + QLatin1StringView(path));
        requests->get(url, reading->deadline, this, [reading, done, url, read](const RequestAnswer &answer) {
            QJsonDocument document;
            QString failure;
            if (!readJsonAnswer(answer, url, document, failure)) {
                // Only a time-out counts as not answering. A refused connection, an answer that is
                // too large and one that is no JSON all read as offline.
                reading->result.reach = answer.outcome == RequestAnswer::Outcome::TimedOut ? StatusReading::Reach::NotAnswering : StatusReading::Reach::Offline;
                // The reason alone: the caller names the web manager.
                if (answer.outcome == RequestAnswer::Outcome::TimedOut) {
                    reading->result.failure = noAnswerText();
                } else if (answer.outcome == RequestAnswer::Outcome::Finished && answer.failed) {
                    // The bare error instead of failure, to which readJsonAnswer() has already
                    // added the communication prefix.
                    reading->result.failure = answer.error;
                } else {
                    reading->result.failure = failure;
                }
                // A later request can fail after the first one has filled in serverRunning and
                // activeProfile; a failed reading must not show such half a state.
                reading->result.state = ObservatoryState();
                done(reading->result);
                return;
            }
            // The next request starts in here, so a failure above, which returns first, ends the
            // chain and done is called once.
            read(document);
        });
    };
    const auto finish = [reading, done]() {
        ObservatoryState &state = reading->result.state;
        state.polled = true;
        state.profiles = readProfiles(reading->profiles);
        for (const QString &profile : std::as_const(state.profiles)) {
            // Appended in the order of the profiles: profilePorts[i] belongs to profiles[i].
            state.profilePorts.append(readProfilePort(reading->profiles, profile));
        }
        reading->result.reach = StatusReading::Reach::Online;
        done(reading->result);
    };
    (*fetch)(WebManagerClient::serverStatusPath, [fetch, reading, finish](const QJsonDocument &status) {
        ObservatoryState &state = reading->result.state;
        // The return value says whether the server runs; the active profile comes back through the
        // second argument.
        state.serverRunning = readServerStatus(status, state.activeProfile);
        (*fetch)(WebManagerClient::profilesPath, [fetch, reading, finish](const QJsonDocument &profiles) {
            reading->profiles = profiles;
            // A stopped server has no running drivers to ask for, so the reading is complete after
            // two requests.
            if (!reading->result.state.serverRunning) {
                finish();
                return;
            }
            (*fetch)(WebManagerClient::runningDriversPath, [reading, finish](const QJsonDocument &list) {
                QString drivers;
                if (readRunningDrivers(list, drivers)) {
                    reading->result.state.drivers = drivers.split(QLatin1Char('\n'));
                    reading->result.listedDrivers = readListedDrivers(list);
                }
                // Also when the list could not be read as drivers: the web manager did answer, so
                // the reading still ends as online, with both driver lists empty.
                finish();
            });
        });
    });
}

void WebManagerCommands::startServer(const QString &profile, const Done &done)
{
    post(WebManagerClient::startCommandTarget(profile), done);
}

void WebManagerCommands::stopServer(const Done &done)
{
    post(WebManagerClient::stopPath, done);
}

void WebManagerCommands::restartDriver(const QString &label, const Done &done)
{
    post(driverRestartTarget(label), done);
}

void WebManagerCommands::post(const QByteArray &command, const Done &done)
{
    // With this object as the context, done is not called once the object is gone.
    requests->postCommand(QUrl(base), command, this, done);
}
