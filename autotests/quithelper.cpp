// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program as main() starts it, in a scratch home with the web manager given as the
// first argument: for the test that ends it by a signal.
#include "childprocesses.h"
#include "mainwindow.h"
#include "quitsignals.h"
#include "testenvironment.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QuitSignals::catchSignals();
    QApplication app(argc, argv);
    ChildProcesses::superviseChildren(&app);

    TestEnvironment environment;
    ExternalPrograms::systemIndiWeb = QString::fromLocal8Bit(argv[1]);
    Options::setSystemPython(QStringLiteral("/bin/sh"));
    Options::setManagerPortNumberDefault(false);
    Options::setAutoLaunchManager(true);

    // Its start-up decisions start the web manager.
    MainWindow window;
    return app.exec();
}
