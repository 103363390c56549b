// Launching and stopping the web manager, the manager log and applying settings.
#include "mainwindow.h"
#include "ui_MainWindow.h"

void MainWindow::startWebManager()
{
}

void MainWindow::stopWebManager()
{
}

void MainWindow::appendManagerLogEntry()
{
}

void MainWindow::createManagerLogEntry(QString)
{
}

void MainWindow::appendManagerLogEntry(QString)
{
}

void MainWindow::managerClosed(int)
{
}

void MainWindow::updateSettings()
{
}

void MainWindow::configureEnvironment()
{
}

void MainWindow::setEnvironmentVariable(const QString&, const QString&)
{
}

void MainWindow::setEnvironmentPath(const QString&, const QString&)
{
}
