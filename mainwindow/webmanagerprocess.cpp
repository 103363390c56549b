// Launching and stopping the web manager, the manager log and applying settings.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "managerlog.h"
#include "options.h"

#include <KLocalizedString>

#include <QDateTime>
#include <QDebug>

void MainWindow::startWebManager()
{
}

void MainWindow::stopWebManager()
{
}

void MainWindow::appendManagerLogEntry()
{
    if (!webManagerProcess) {
        return;
    }
    appendManagerLogEntry(processOutputLogEntry(webManagerProcess->readAll()));
}

void MainWindow::createManagerLogEntry(QString text)
{
    appendManagerLogEntry(stampedLogEntry(QDateTime::currentDateTime(), text));
}

void MainWindow::appendManagerLogEntry(QString entry)
{
    ui->webManagerLog->appendPlainText(entry);
    qDebug().noquote() << entry;
    if (!Options::enableWebManagerLogFile() || currentLogFile.isEmpty()) {
        return;
    }
    appendToLogFile(currentLogFile, entry);
}

void MainWindow::managerClosed(int result)
{
    webManagerStarted = false;
    createManagerLogEntry(result == 0 ? i18n("INDI Web Manager Shut down successfully.") : i18n("INDI Web Manager Shut down with error."));
    setManagerOffline();
}

void MainWindow::updateSettings()
{
}

void MainWindow::configureEnvironment()
{
}

void MainWindow::setEnvironmentVariable(const QString &, const QString &)
{
}

void MainWindow::setEnvironmentPath(const QString &, const QString &)
{
}
