// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Requests to the web manager's HTTP/JSON interface, the status poll and the
// INDI server commands.
#include "webmanagerclient.h"
#include "externalprograms.h"
#include "mainwindow.h"
#include "options.h"
#include "statusreaders.h"
#include "ui_MainWindow.h"

#include <KLocalizedString>

#include <QEventLoop>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

namespace WebManagerClient
{
std::chrono::milliseconds requestTimeout{5000};

QByteArray startCommandTarget(const QString &profile)
{
    QByteArray segment = QUrl::toPercentEncoding(profile);
    if (segment == "." || segment == "..") {
        segment.replace(".", "%2E");
    }
    return startPathPrefix + segment;
}

bool holdsEncodedDotSegment(const QByteArray &target)
{
    const QList<QByteArray> segments = target.split('/');
    return std::any_of(segments.cbegin(), segments.cend(), [](const QByteArray &segment) {
        const QByteArray upper = segment.toUpper();
        return upper == "%2E" || upper == "%2E%2E";
    });
}

bool RequestErrorLog::failed(const QString &line)
{
    const bool repeated = lastTick.contains(line) || thisTick.contains(line);
    thisTick.insert(line);
    return !repeated;
}

bool RequestErrorLog::endTick()
{
    const bool cleared = !lastTick.isEmpty() && thisTick.isEmpty();
    lastTick = std::exchange(thisTick, {});
    return cleared;
}

bool SilenceWatch::note(bool watched, bool answered, Clock::time_point now)
{
    if (!watched || answered) {
        silentSince.reset();
        reported = false;
        return false;
    }
    if (!silentSince) {
        silentSince = now;
    }
    if (reported || now - *silentSince < notAnsweringTime) {
        return false;
    }
    reported = true;
    return true;
}
}

namespace
{
enum class Outcome {
    Finished,
    TimedOut,
    TooLarge,
    // Given up without a word: the program is quitting, or the deadline had passed
    // before the request went out, and the request that used it up has said so.
    Dropped,
};

struct Answer
{
    Outcome outcome = Outcome::TimedOut;
    bool failed = false;
    // The network layer's description of the failure.
    QString error;
    QByteArray body;
};

QString communicationError(const QString &error)
{
    return i18n("INDI: Error communicating with INDI Web Manager: ") + error;
}

QString timeoutText()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(WebManagerClient::requestTimeout);
    return i18n("no answer from the INDI Web Manager within %1 s", qlonglong(seconds.count()));
}

QString tooLargeText(const QString &address)
{
    return i18n("INDI: The answer from %1 is larger than %2 MiB and was dropped", address, qlonglong(WebManagerClient::maximumAnswerSize / (1024 * 1024)));
}

// Waits with the event loop running until the reply finishes or the deadline
// passes. The body is read as it arrives (kept in body when given), so that an
// answer over the size limit is stopped there instead of piling up in memory.
Outcome awaitReply(QNetworkReply *reply, QDeadlineTimer deadline, QByteArray *body)
{
    Outcome outcome = Outcome::Finished;
    qint64 received = 0;
    QEventLoop loop;
    const auto stop = [&](Outcome why) {
        if (outcome == Outcome::Finished) {
            outcome = why;
            reply->abort();
        }
    };
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > WebManagerClient::maximumAnswerSize) {
            stop(Outcome::TooLarge);
        } else if (body && outcome == Outcome::Finished) {
            body->append(chunk);
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > WebManagerClient::maximumAnswerSize) {
            stop(Outcome::TooLarge);
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        stop(Outcome::TimedOut);
        loop.quit();
    });
    if (!reply->isFinished()) {
        timer.start(std::max<qint64>(0, deadline.remainingTime()));
        loop.exec();
    }
    if (!reply->isFinished()) {
        // The wait ended before the deadline: the program is quitting.
        stop(Outcome::Dropped);
    }
    if (outcome == Outcome::Finished) {
        take();
    }
    return outcome;
}

Answer exchange(QNetworkAccessManager *manager, const QUrl &url, bool post, QDeadlineTimer deadline)
{
    Answer answer;
    if (deadline.hasExpired()) {
        answer.outcome = Outcome::Dropped;
        answer.failed = true;
        return answer;
    }
    const QNetworkRequest request(url);
    QNetworkReply *reply = post ? manager->post(request, QByteArray()) : manager->get(request);
    answer.outcome = awaitReply(reply, deadline, post ? nullptr : &answer.body);
    answer.failed = answer.outcome != Outcome::Finished || reply->error() != QNetworkReply::NoError;
    answer.error = reply->errorString();
    reply->deleteLater();
    return answer;
}

// A POST over a socket of its own, its request target sent exactly as given. Only
// the status line of the answer is looked at.
Answer rawPost(const QUrl &base, const QByteArray &target, const QString &address, QDeadlineTimer deadline)
{
    Answer answer;
    QByteArray head;
    bool timedOut = false;
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        socket.write("POST " + target + " HTTP/1.1\r\nHost: " + base.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1()
                     + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QIODevice::readyRead, &loop, [&] {
        head += socket.readAll();
        if (head.contains("\r\n\r\n") || head.size() > WebManagerClient::maximumAnswerSize) {
            loop.quit();
        }
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    socket.connectToHost(base.host(), quint16(base.port(80)));
    timer.start(std::max<qint64>(0, deadline.remainingTime()));
    loop.exec();
    head += socket.readAll();

    answer.failed = true;
    const qsizetype headEnd = head.indexOf("\r\n\r\n");
    if (headEnd >= 0) {
        // "HTTP/1.1 404 Not Found"
        const QList<QByteArray> statusLine = head.left(head.indexOf("\r\n")).split(' ');
        const int status = statusLine.value(1).toInt();
        answer.outcome = Outcome::Finished;
        answer.failed = status < 200 || status > 299;
        if (answer.failed) {
            answer.error = i18n("Error transferring %1 - server replied: %2", address, QString::fromLatin1(statusLine.mid(2).join(' ')));
        }
    } else if (head.size() > WebManagerClient::maximumAnswerSize) {
        answer.outcome = Outcome::TooLarge;
    } else if (timedOut) {
        answer.outcome = Outcome::TimedOut;
    } else if (socket.error() != QAbstractSocket::UnknownSocketError) {
        answer.outcome = Outcome::Finished;
        answer.error = socket.errorString();
    } else {
        answer.outcome = Outcome::Dropped;
    }
    socket.abort();
    return answer;
}

// The line that a command's failure leaves in the log; empty when there is none.
QString commandFailure(const Answer &answer, const QString &address)
{
    switch (answer.outcome) {
    case Outcome::Finished:
        return answer.failed ? communicationError(answer.error) : QString();
    case Outcome::TimedOut:
        return i18n("Timeout while waiting for response from INDI Server");
    case Outcome::TooLarge:
        return tooLargeText(address);
    case Outcome::Dropped:
        break;
    }
    return {};
}
}

QString MainWindow::webManagerURL()
{
    return QStringLiteral("http://%1:%2").arg(Options::managerHostNameOrIP(), Options::managerPortNumber());
}

QString MainWindow::indiServerAddress(const QString &port)
{
    return QStringLiteral("%1:%2").arg(Options::managerHostNameOrIP(), port);
}

QNetworkAccessManager *MainWindow::networkManager()
{
    if (!network) {
        network = new QNetworkAccessManager(this);
    }
    return network;
}

bool MainWindow::getJSON(const QUrl &url, QJsonDocument &document, QDeadlineTimer deadline)
{
    const Answer answer = exchange(networkManager(), url, false, std::min(deadline, QDeadlineTimer(WebManagerClient::requestTimeout)));
    switch (answer.outcome) {
    case Outcome::Dropped:
        return false;
    case Outcome::TimedOut:
        logRequestFailure(communicationError(timeoutText()));
        return false;
    case Outcome::TooLarge:
        logRequestFailure(tooLargeText(url.toDisplayString()));
        return false;
    case Outcome::Finished:
        break;
    }
    if (answer.failed) {
        logRequestFailure(communicationError(answer.error));
        return false;
    }

    QJsonParseError parseError;
    document = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        return true;
    }
    logRequestFailure(i18n("INDI: JSon error during parsing %1 in the answer from %2", parseError.errorString(), url.toDisplayString()));
    return false;
}

void MainWindow::logRequestFailure(const QString &line)
{
    // Silent while the web manager is not ours: the poll asks whether anything answers.
    if (webManagerStarted && requestErrors.failed(line)) {
        createManagerLogEntry(line);
    }
}

void MainWindow::sendPostRequest(const QUrl &url)
{
    const QString failure = commandFailure(exchange(networkManager(), url, true, QDeadlineTimer(WebManagerClient::requestTimeout)), url.toDisplayString());
    if (!failure.isEmpty()) {
        createManagerLogEntry(failure);
    }
}

void MainWindow::sendRawPostRequest(const QUrl &base, const QByteArray &target)
{
    const QString address = base.toDisplayString(QUrl::RemovePath) + QString::fromLatin1(target);
    const QString failure = commandFailure(rawPost(base, target, address, QDeadlineTimer(WebManagerClient::requestTimeout)), address);
    if (!failure.isEmpty()) {
        createManagerLogEntry(failure);
    }
}

bool MainWindow::isWebManagerOnline()
{
    QJsonDocument document;
    const bool localAnswers = getJSON(QUrl(ExternalPrograms::localWebManagerStatus), document);
    const bool configuredAnswers = getJSON(QUrl(webManagerURL() + QLatin1StringView(WebManagerClient::serverStatusPath)), document);
    return localAnswers || configuredAnswers;
}

void MainWindow::refreshStatus()
{
    // Every request below lets the event loop run; a refresh that starts meanwhile
    // would be overwritten by this one's older answers, so it is skipped.
    if (refreshRunning) {
        return;
    }
    refreshRunning = true;
    const auto done = qScopeGuard([this] {
        refreshRunning = false;
        pollDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    });

    // All answers first, then the widgets in one go: while a request waits, the
    // window still shows the last tick, never half of each. The requests share one
    // deadline, so a web manager that does not answer holds the poll once per tick,
    // and one address: a host chosen meanwhile is asked from the next tick on.
    pollDeadline = QDeadlineTimer(WebManagerClient::requestTimeout);
    pollURL = webManagerURL();
    pollFailed = false;
    // The web manager was stopped while a request waited: the answers are outdated,
    // and setManagerOffline's empty window stays as it is.
    const quint64 generation = offlineGeneration;
    const auto overtaken = [&] {
        return offlineGeneration != generation;
    };
    QString activeProfile;
    bool running = getServerStatus(activeProfile);
    if (overtaken()) {
        return;
    }
    // A web manager that did not answer says nothing about its server.
    if (statusAnswered) {
        noteServerRunning(running, activeProfile);
    }
    QStringList profiles = getProfiles();
    if (overtaken()) {
        return;
    }
    QString drivers;
    bool driversListed = running && getRunningDrivers(drivers);
    if (overtaken()) {
        return;
    }
    // A tick answered in part is shown as one not answered at all: the indicator, the
    // box, the address and the drivers then never tell of different states, and
    // nothing of an older tick outlives a failure.
    if (pollFailed) {
        running = false;
        activeProfile.clear();
        profiles.clear();
        tickProfiles = QJsonDocument();
        driversListed = false;
    }

    if (requestErrors.endTick() && webManagerStarted) {
        createManagerLogEntry(i18n("INDI: The INDI Web Manager answers again"));
    }
    const bool ownManagerRuns = webManagerStarted && webManagerProcess && webManagerProcess->state() != QProcess::NotRunning;
    if (statusSilence.note(ownManagerRuns, statusAnswered)) {
        reportManagerNotAnswering();
    }

    setINDIServerIndicator(running);

    // The box lost what was written last when setManagerOffline emptied it.
    const bool boxEmptied = ui->profileBox->count() != shownProfiles.size();
    if (shownProfiles.join(QLatin1Char(',')) != profiles.join(QLatin1Char(',')) || boxEmptied || shownActiveProfile != activeProfile) {
        ui->profileBox->clear();
        ui->profileBox->addItems(profiles);
        ui->profileBox->setCurrentText(activeProfile);
        shownProfiles = profiles;
        shownActiveProfile = activeProfile;
    }
    if (ui->profileBox->isEnabled() == running) {
        ui->profileBox->setEnabled(!running);
    }

    const QString serverAddress = indiServerAddress(getSelectedProfilePort());
    if (ui->displayINDIServerPath->text() != serverAddress) {
        ui->displayINDIServerPath->setText(serverAddress);
        ui->displayINDIServerPath->setCursorPosition(0);
    }

    if (!driversListed) {
        // Not running, or no drivers: an empty list rather than one blank entry.
        if (ui->driversDisplay->count() > 0) {
            ui->driversDisplay->clear();
        }
        shownDrivers.clear();
        return;
    }
    if (drivers == shownDrivers && ui->driversDisplay->count() > 0) {
        return;
    }
    ui->driversDisplay->clear();
    const QIcon icon(QStringLiteral(":/media/icons/green.png"));
    const QStringList labels = drivers.split(QLatin1Char('\n'));
    for (const QString &label : labels) {
        ui->driversDisplay->addItem(new QListWidgetItem(icon, label));
    }
    shownDrivers = drivers;
}

bool MainWindow::fetchStatus(const char *path, QJsonDocument &document)
{
    const bool answered = getJSON(QUrl(pollURL + QLatin1StringView(path)), document, pollDeadline);
    pollFailed = pollFailed || !answered;
    return answered;
}

bool MainWindow::getServerStatus(QString &activeProfile)
{
    QJsonDocument document;
    statusAnswered = fetchStatus(WebManagerClient::serverStatusPath, document);
    if (!statusAnswered) {
        return false;
    }
    return readServerStatus(document, activeProfile);
}

QStringList MainWindow::getProfiles()
{
    // Kept for getSelectedProfilePort: one request per tick, and never an older answer.
    tickProfiles = QJsonDocument();
    if (!fetchStatus(WebManagerClient::profilesPath, tickProfiles)) {
        tickProfiles = QJsonDocument();
        return {};
    }
    return readProfiles(tickProfiles);
}

QString MainWindow::getSelectedProfilePort()
{
    return readProfilePort(tickProfiles, ui->profileBox->currentText());
}

bool MainWindow::getRunningDrivers(QString &drivers)
{
    QJsonDocument document;
    if (!fetchStatus(WebManagerClient::runningDriversPath, document)) {
        return false;
    }
    return readRunningDrivers(document, drivers);
}

void MainWindow::startINDIServer()
{
    serverWatch.startRequested();
    const QUrl base(webManagerURL());
    const QByteArray target = base.path(QUrl::FullyEncoded).toLatin1() + WebManagerClient::startCommandTarget(ui->profileBox->currentText());
    if (WebManagerClient::holdsEncodedDotSegment(target)) {
        sendRawPostRequest(base, target);
        return;
    }
    QUrl url = base;
    url.setPath(QString::fromLatin1(target), QUrl::StrictMode);
    sendPostRequest(url);
}

void MainWindow::stopINDIServer()
{
    serverWatch.stopRequested();
    sendPostRequest(QUrl(webManagerURL() + QLatin1StringView(WebManagerClient::stopPath)));
}
