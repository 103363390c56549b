// Requests to the web manager's HTTP/JSON interface, the status poll and the
// INDI server commands.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include <QJsonDocument>
#include <QUrl>

QString MainWindow::webManagerURL()
{
    return {};
}

QString MainWindow::indiServerAddress(const QString &)
{
    return {};
}

bool MainWindow::getJSON(const QUrl &, QJsonDocument &)
{
    return false;
}

void MainWindow::sendPostRequest(const QUrl &)
{
}

bool MainWindow::isWebManagerOnline()
{
    return false;
}

void MainWindow::refreshStatus()
{
}

bool MainWindow::getServerStatus(QString &)
{
    return false;
}

QStringList MainWindow::getProfiles()
{
    return {};
}

QString MainWindow::getSelectedProfilePort()
{
    return {};
}

bool MainWindow::getRunningDrivers(QString &)
{
    return false;
}

void MainWindow::startINDIServer()
{
}

void MainWindow::stopINDIServer()
{
}
