// The list of this computer's host name and addresses, and the manager link.
#include "mainwindow.h"
#include "ui_MainWindow.h"

void MainWindow::updateHostList()
{
}

void MainWindow::hostSelectionChanged()
{
}

void MainWindow::openWebManager()
{
}
