// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "hostentries.h"
#include "observatory.h"

#include <QHostAddress>
#include <QList>
#include <QMainWindow>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include "tray.h"

#include <functional>
#include <optional>

class KDBusService;
class KStatusNotifierItem;
class ManagerLog;
class QAction;
class QCloseEvent;
class QMenu;
class QShowEvent;

namespace Ui
{
class MainWindow;
}

// The program's only window: it renders what the observatory core knows (the web
// manager, the INDI server, the poll), the host list, the log and the tray icon, and
// its buttons drive the core.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // startHidden: hide (or, without a tray, minimise) the window right after start,
    // as the AutoHideTelvane setting does. service: followed from before the start-up
    // decisions on, which may wait for answers (see followSecondStarts()).
    explicit MainWindow(QWidget *parent = nullptr, bool startHidden = false, KDBusService *service = nullptr);
    ~MainWindow() override;

    // Another start of the program, or a script, asked for this window: show it, in front.
    void bringToFront();

    // What the window knows and drives.
    Observatory &observatory()
    {
        return *core;
    }
    // Every entry of the log passes through it.
    ManagerLog *log() const
    {
        return managerLog;
    }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void openWebManager();
    void showAndRaise();
    void startWebManager();
    void stopWebManager();
    void startINDIServer();
    void stopINDIServer();
    void readManagerOutput(QProcess *process, const QByteArray &output);
    void createManagerLogEntry(QString text);
    void appendManagerLogEntry(QString entry);
    void managerClosed(QProcess::ExitStatus status, int result, const QStringList &lastLines);
    void showPreferences();
    void setLogVisible(bool visible);
    void updateSettings();

private:
    friend struct MainWindowTestAccess;

    // Every later start of the program hands over to this window through the service.
    void followSecondStarts(KDBusService &service);

    // Plain existence tests on the stored settings.
    bool pythonInstalled();
    bool indiWebInstalled();
    bool venvPythonInstalled();
    bool pipInstalled();

    // The address of the web manager, and of the INDI server of a port.
    QString webManagerURL();
    QString indiServerAddress(const QString &port);

    // Status indicators: field text, style sheet, tray text and icon together.
    void setINDIServerIndicator(bool online);
    void setWebManagerIndicator(bool online, bool answering = true);
    // Renders the core's state: indicators, profiles, server address, drivers.
    void showState(const ObservatoryState &state);
    // Everything offline: indicators, profiles, drivers, server address; poll stopped.
    void setManagerOffline();
    // Asks the web manager for its status now.
    void refreshStatus();
    // The settings applied; done follows once a web manager that ran was stopped.
    void applySettings(const std::function<void()> &done);
    // The start-up decisions, once the start-up check has its answer.
    void decideAtStart(bool managerAlreadyRunning);

    // Host list.
    void updateHostList();
    void hostSelectionChanged();
    // The port of the manager link, shown with the link whenever a host is chosen.
    void showManagerPort();
    void showServerAddress();

    // The drivers' rows, with their health, and the restart of the selected one.
    void setUpDriverList();
    void showDrivers(const ObservatoryState &state);
    void updateDriverActions();
    void restartSelectedDriver();
    QStringList stoppedDrivers() const;

    // Something stopped that nobody asked to stop: a desktop notification, and the
    // tray asks for attention until the window is shown. Never called for a stop
    // that the user asked for.
    void reportServerStopped(const QString &profile);
    void reportManagerNotAnswering();

    void showAboutBox();
    // Hides the window into the tray, or minimises it where no tray could bring it back.
    void hideWindow();
    void toggleFromTray();
    // The tray item with its menu, made once the shown window has been painted.
    void createTrayItem(QMenu *trayMenu);
    // Writes to the tray item only what differs from what it shows already.
    void updateTray();
    void setTrayAttention(bool attention);
    // Asks whether a web manager that the program did not start is to be ended.
    bool askEndForeignManager();

    Ui::MainWindow *ui;
    Observatory *core;
    QSize compactSize;
    QAction *managerStatusAction = nullptr;
    QAction *serverStatusAction = nullptr;
    KStatusNotifierItem *trayItem = nullptr;
    TrayPresence *trayPresence = nullptr;
    // What the indicators and the tray show now; unset until first written.
    std::optional<bool> shownManagerOnline;
    std::optional<bool> shownManagerAnswering;
    std::optional<bool> shownServerOnline;
    std::optional<TrayState> shownTrayState;
    bool trayAttention = false;
    QStringList shownProfiles;
    QString shownActiveProfile;
    QStringList shownDrivers;
    QList<DriverHealth> shownDriverHealth;
    QAction *restartDriverAction = nullptr;
    QList<QHostAddress> shownAddresses;
    HostNetworkWatch networkWatch;
    QString currentLogFile;
    ManagerLog *managerLog = nullptr;
    // The host list is rebuilt at the next check whatever the addresses say.
    bool hostListOutdated = false;
    // The profile box is being filled anew.
    bool refillingBox = false;
    // A quit asked for while the start-up check waited.
    bool quitting = false;
};
