// The preferences dialog, built anew each time it is asked for.
#include "mainwindow.h"

void MainWindow::showPreferences()
{
}
