#include "mainwindow.h"
#include "ui_MainWindow.h"

#include <KLocalizedString>

#include <QCloseEvent>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    setWindowTitle(i18n("Telvane"));
    ui->setupUi(this);
    show();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::setINDIServerIndicator(bool)
{
}

void MainWindow::setWebManagerIndicator(bool)
{
}

void MainWindow::setManagerOffline()
{
}

bool MainWindow::pythonInstalled()
{
    return false;
}

bool MainWindow::indiWebInstalled()
{
    return false;
}

bool MainWindow::venvPythonInstalled()
{
    return false;
}

bool MainWindow::pipInstalled()
{
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::showAndRaise()
{
    show();
    raise();
}

void MainWindow::showPreferences()
{
}

void MainWindow::setLogVisible(bool)
{
}

void MainWindow::showAboutBox()
{
}

void MainWindow::stopOwnWebManagerBeforeExit()
{
}
