// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The list of this computer's host name and addresses, and the manager link.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "hostentries.h"
#include "options.h"
#include "themecolours.h"

#include <QDesktopServices>
#include <QUrl>

void MainWindow::updateHostList()
{
    // The interfaces are read only after news of a change, or where there is none.
    if (!networkWatch.mayHaveChanged() && !hostListOutdated) {
        return;
    }
    const HostNetworkState network = HostNetwork::current();
    const QList<QHostAddress> addresses = network.allAddresses();
    if (!hostListOutdated && sameAddresses(shownAddresses, addresses)) {
        return;
    }
    // Recorded before the list is touched: the selection handlers below refresh the status.
    hostListOutdated = false;
    shownAddresses = addresses;

    ui->ipListDisplay->clear();
    const QList<HostEntry> entries = hostEntries(network, Options::customHostNameOrIP());
    const QColor background = ui->ipListDisplay->palette().color(QPalette::Base);
    for (const HostEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.text, ui->ipListDisplay);
        item->setToolTip(entry.toolTip);
        item->setForeground(QBrush(hostEntryColour(entry.reachableAnywhere, background)));
    }
    ui->ipListDisplay->setCurrentRow(chosenHostEntry(entries, Options::managerHostNameOrIP()));
}

void MainWindow::hostSelectionChanged()
{
    const QListWidgetItem *current = ui->ipListDisplay->currentItem();
    if (!current) {
        return;
    }
    const QString host = current->text();
    const QString information = current->toolTip();

    Options::setManagerHostNameOrIP(host);
    ui->hostDisplay->setText(host);
    ui->hostDisplay->setCursorPosition(0);
    ui->displayWebManagerPath->setText(webManagerURL());
    ui->displayWebManagerPath->setCursorPosition(0);
    ui->ipInformation->setText(information);
    showManagerPort();
    showServerAddress();
    refreshStatus();
}

void MainWindow::showManagerPort()
{
    ui->portDisplay->setText(Options::managerPortNumber());
    ui->portDisplay->setCursorPosition(0);
}

void MainWindow::openWebManager()
{
    QDesktopServices::openUrl(QUrl(webManagerURL(), QUrl::TolerantMode));
}
