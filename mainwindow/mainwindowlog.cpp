// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The manager log and applying the settings.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "logentries.h"
#include "managerlog.h"
#include "messagebox.h"
#include "options.h"
#include "settingchecks.h"
#include "webmanagerlaunch.h"

#include <KLocalizedString>

#include <QDateTime>
#include <QDebug>

// The setting and the addresses are read anew for each piece of output, so a change applies from
// the next piece on.
void MainWindow::readManagerOutput(QProcess *process, const QByteArray &output)
{
    managerLog->addProcessOutput(process, output, Options::showStatusRequestsInLog(), shownAddresses);
}

void MainWindow::createManagerLogEntry(QString text)
{
    appendManagerLogEntry(stampedLogEntry(QDateTime::currentDateTime(), text));
}

void MainWindow::appendManagerLogEntry(QString entry)
{
    // The entry is handed on unmodified: the log recognises a piece of output by its shared text
    // data, and an altered copy would no longer go on with its open line.
    managerLog->show(entry);
    debugLogEntry(entry);
    if (!Options::enableWebManagerLogFile() || currentLogFile.isEmpty()) {
        return;
    }
    managerLog->write(currentLogFile, entry);
}

void MainWindow::updateSettings()
{
    applySettings({});
}

void MainWindow::applySettings(const std::function<void()> &done)
{
    // What the dialog stored is checked as what was read at start.
    const QStringList refused = refuseUnusableSettings();
    // Logged before the stop, so these entries still go to the log file used so far.
    for (const QString &text : refused) {
        createManagerLogEntry(text);
    }
    // Asked before the stop, which would change the answer, and captured by value because the rest
    // may run after this function has returned.
    const bool restart = core->webManagerStarted();
    core->stopAnyWebManager([this, restart, done]() {
        // Rebuilt whatever the addresses say: the custom host may be new.
        hostListOutdated = true;
        updateHostList();
        ui->ipListDisplay->adjustSize();
        ui->displayWebManagerPath->setText(webManagerURL());
        ui->displayWebManagerPath->setCursorPosition(0);

        if (Options::enableWebManagerLogFile()) {
            // Cleared first, so that an unusable folder leaves the name empty and
            // appendManagerLogEntry() writes to no file.
            currentLogFile.clear();
            const QString logFilePath = Options::logFilePath();
            qDebug().noquote() << logFilePath;
            if (logFolderUsable(logFilePath)) {
                currentLogFile = datedLogFileName(logFilePath, QDateTime::currentDateTime());
            } else {
                managerLog->closeFile();
                MessageBox::information(QStringLiteral("message"),
                                        i18n("The path for the selected log file does not exist or is not writeable.  Please create it or select "
                                             "another path.  The log file will not be saved until you do."));
            }
        } else {
            // Nothing more goes into it; what waits for a file goes into the next one.
            managerLog->closeFile();
        }

        // Comes after the choice of file, so the welcome lines open the new one.
        const QStringList welcome = welcomeBlock();
        for (const QString &line : welcome) {
            createManagerLogEntry(line);
        }

        // Has to precede the restart below, so that the web manager starts with the environment
        // already configured.
        core->configureEnvironment();

        if (restart) {
            startWebManager();
        }
        // Empty when called from updateSettings(); calling an empty std::function would throw.
        if (done) {
            done();
        }
    });
}
