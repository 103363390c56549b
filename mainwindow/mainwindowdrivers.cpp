// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The running server's drivers: one row each, with its health, and the restart of one.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "notifications.h"

#include <KLocalizedString>

#include <QAction>
#include <QListWidget>

namespace
{
// Amber is what remains after the other two tests, so a driver that is running and connected but
// has been restarted even once shows amber: with restarts == 1 it fails the green test, is not
// Stopped, and falls through to the last line.
QString lightOf(const DriverHealth *health)
{
    // Nothing known of it (no connection to the server yet): as the web manager says.
    if (!health || (health->state == DriverHealth::State::RunningConnected && health->restarts == 0)) {
        return QStringLiteral(":/media/icons/green.png");
    }
    if (health->state == DriverHealth::State::Stopped) {
        return QStringLiteral(":/media/icons/red.png");
    }
    return QStringLiteral(":/media/icons/amber.png");
}

// The result points into the list passed in, so it holds only while that list lives unchanged. The
// first entry wins if a label occurs twice; null means no health is known, which lightOf() shows
// as green.
const DriverHealth *healthOf(const QList<DriverHealth> &all, const QString &label)
{
    for (const DriverHealth &health : all) {
        if (health.label == label) {
            return &health;
        }
    }
    return nullptr;
}
}

// To be called once, with the core and the form in place: a second call would connect everything
// again, and each click would then ask for two restarts.
void MainWindow::setUpDriverList()
{
    restartDriverAction = new QAction(i18n("Restart Driver"), ui->driversDisplay);
    ui->driversDisplay->addAction(restartDriverAction);
    ui->driversDisplay->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(restartDriverAction, &QAction::triggered, this, &MainWindow::restartSelectedDriver);
    connect(ui->restartDriver, &QPushButton::clicked, this, &MainWindow::restartSelectedDriver);
    connect(ui->driversDisplay, &QListWidget::itemSelectionChanged, this, &MainWindow::updateDriverActions);
    connect(core, &Observatory::driverStopped, this, [this](const QString &label) {
        Notifications::notifyDriverStopped(label);
        setTrayAttention(true);
    });
    connect(core, &Observatory::driverRestartingOften, this, [this](const QString &label, int restarts) {
        Notifications::notifyDriverRestarting(label, restarts);
        setTrayAttention(true);
    });
    // Nothing has signalled a selection yet, so the button and the menu entry get their first
    // state here. The action must exist by now, as it is dereferenced.
    updateDriverActions();
}

void MainWindow::showDrivers(const ObservatoryState &state)
{
    // The row count is compared too, so a list whose rows were removed elsewhere is filled again
    // although the state is the same.
    if (state.drivers == shownDrivers && state.driverHealth == shownDriverHealth && ui->driversDisplay->count() == shownDrivers.size()) {
        return;
    }
    // The same rows keep their selection; only what they say changes.
    if (state.drivers != shownDrivers || ui->driversDisplay->count() != shownDrivers.size()) {
        // The label is copied because clear() deletes the items. An item can be current without
        // being selected, hence both tests.
        const QListWidgetItem *selected = ui->driversDisplay->currentItem();
        const QString selectedLabel = selected && selected->isSelected() ? selected->text() : QString();
        // Not running, or no drivers: an empty list rather than one blank entry.
        ui->driversDisplay->clear();
        for (const QString &label : state.drivers) {
            auto *item = new QListWidgetItem(label);
            ui->driversDisplay->addItem(item);
            if (!selectedLabel.isEmpty() && label == selectedLabel) {
                ui->driversDisplay->setCurrentItem(item);
            }
        }
        shownDrivers = state.drivers;
    }
    // Runs for kept rows as well, since health can change while the labels stay the same. A row
    // without health gets empty words, which removes an earlier tool tip.
    for (int row = 0; row < ui->driversDisplay->count(); ++row) {
        QListWidgetItem *item = ui->driversDisplay->item(row);
        const DriverHealth *health = healthOf(state.driverHealth, item->text());
        item->setIcon(QIcon(lightOf(health)));
        const QString words = health ? driverHealthText(*health) : QString();
        item->setToolTip(words);
        item->setData(Qt::AccessibleDescriptionRole, words);
    }
    // Recorded once the rows show it, because the comparison at the top takes it for what is on
    // display.
    shownDriverHealth = state.driverHealth;
    updateDriverActions();
    updateTray();
}

// Answers from the health last shown, not from the core, so it is as current as the latest
// showDrivers().
QStringList MainWindow::stoppedDrivers() const
{
    QStringList stopped;
    for (const DriverHealth &health : std::as_const(shownDriverHealth)) {
        if (health.state == DriverHealth::State::Stopped) {
            stopped.append(health.label);
        }
    }
    return stopped;
}

void MainWindow::updateDriverActions()
{
    const QListWidgetItem *item = ui->driversDisplay->currentItem();
    const bool possible = core->state().serverRunning && item && item->isSelected();
    ui->restartDriver->setEnabled(possible);
    restartDriverAction->setEnabled(possible);
}

void MainWindow::restartSelectedDriver()
{
    // Checked again although the button and action are disabled otherwise: they are updated only
    // on a new selection or a changed driver list, and the server may have stopped since.
    const QListWidgetItem *item = ui->driversDisplay->currentItem();
    if (!core->state().serverRunning || !item || !item->isSelected()) {
        return;
    }
    core->restartDriver(item->text());
}
