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
#include <QUrl>

namespace WebManagerClient
{
std::chrono::milliseconds requestTimeout{5000};
}

QString MainWindow::webManagerURL()
{
    return QStringLiteral("http://%1:%2").arg(Options::managerHostNameOrIP(), Options::managerPortNumber());
}

QString MainWindow::indiServerAddress(const QString &port)
{
    return QStringLiteral("%1:%2").arg(Options::managerHostNameOrIP(), port);
}

bool MainWindow::getJSON(const QUrl &url, QJsonDocument &document)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A web manager that accepts the connection but never answers would otherwise
    // hold the poll for as long as the network layer waits.
    request.setTransferTimeout(int(WebManagerClient::requestTimeout.count()));
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (!reply->isFinished()) {
        // The program is quitting: the request is dropped, not failed.
        return false;
    }

    if (reply->error() != QNetworkReply::NoError) {
        if (webManagerStarted) {
            createManagerLogEntry(i18n("INDI: Error communicating with INDI Web Manager: ") + reply->errorString());
        }
        return false;
    }

    QJsonParseError parseError;
    document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        return true;
    }
    if (webManagerStarted) {
        createManagerLogEntry(i18n("INDI: JSon error during parsing ") + parseError.errorString());
    }
    return false;
}

void MainWindow::sendPostRequest(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QNetworkReply *reply = manager.post(request, QByteArray());

    QTimer timer;
    timer.setSingleShot(true);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(WebManagerClient::requestTimeout);
    if (!reply->isFinished()) {
        loop.exec();
    }

    if (reply->isFinished()) {
        timer.stop();
        if (reply->error() != QNetworkReply::NoError) {
            createManagerLogEntry(i18n("INDI: Error communicating with INDI Web Manager: ") + reply->errorString());
        }
        return;
    }

    // Abandoned: whatever the reply still does must not reach the loop or the log.
    disconnect(reply, nullptr, &loop, nullptr);
    reply->deleteLater();
    // Still within its time, the wait ended only because the program is quitting.
    if (!timer.isActive()) {
        createManagerLogEntry(i18n("Timeout while waiting for response from INDI Server"));
    }
}

bool MainWindow::isWebManagerOnline()
{
    QJsonDocument document;
    const bool localAnswers = getJSON(QUrl(ExternalPrograms::localWebManagerStatus), document);
    const bool configuredAnswers = getJSON(QUrl(webManagerURL() + QStringLiteral("/api/server/status")), document);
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
    });

    QString activeProfile;
    const bool running = getServerStatus(activeProfile);
    noteServerRunning(running, activeProfile);
    setINDIServerIndicator(running);

    const QStringList profiles = getProfiles();
    if (shownProfiles.join(QLatin1Char(',')) != profiles.join(QLatin1Char(',')) || ui->profileBox->count() == 0 || shownActiveProfile != activeProfile) {
        ui->profileBox->clear();
        ui->profileBox->addItems(profiles);
        ui->profileBox->setCurrentText(activeProfile);
        shownProfiles = profiles;
        shownActiveProfile = activeProfile;
    }
    ui->profileBox->setEnabled(!running);

    ui->displayINDIServerPath->setText(indiServerAddress(getSelectedProfilePort()));
    ui->displayINDIServerPath->setCursorPosition(0);

    if (!running) {
        ui->driversDisplay->clear();
        shownDrivers.clear();
        return;
    }

    QString drivers;
    if (!getRunningDrivers(drivers)) {
        // No drivers: an empty list rather than one blank entry.
        ui->driversDisplay->clear();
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

bool MainWindow::getServerStatus(QString &activeProfile)
{
    QJsonDocument document;
    if (!getJSON(QUrl(webManagerURL() + QStringLiteral("/api/server/status")), document)) {
        return false;
    }
    return readServerStatus(document, activeProfile);
}

QStringList MainWindow::getProfiles()
{
    QJsonDocument document;
    if (!getJSON(QUrl(webManagerURL() + QStringLiteral("/api/profiles")), document)) {
        return {};
    }
    return readProfiles(document);
}

QString MainWindow::getSelectedProfilePort()
{
    QJsonDocument document;
    if (!getJSON(QUrl(webManagerURL() + QStringLiteral("/api/profiles")), document)) {
        return {};
    }
    return readProfilePort(document, ui->profileBox->currentText());
}

bool MainWindow::getRunningDrivers(QString &drivers)
{
    QJsonDocument document;
    if (!getJSON(QUrl(webManagerURL() + QStringLiteral("/api/server/drivers")), document)) {
        return false;
    }
    return readRunningDrivers(document, drivers);
}

void MainWindow::startINDIServer()
{
    // The name is one path segment: "/", "?", "#" or "%" in it must not change the
    // path or add a query or fragment.
    QUrl url(webManagerURL());
    const QString profile = QString::fromLatin1(QUrl::toPercentEncoding(ui->profileBox->currentText()));
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("/api/server/start/") + profile, QUrl::StrictMode);
    sendPostRequest(url);
}

void MainWindow::stopINDIServer()
{
    serverWatch.stopRequested();
    sendPostRequest(QUrl(webManagerURL() + QStringLiteral("/api/server/stop")));
}
