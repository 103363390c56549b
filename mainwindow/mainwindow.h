// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "childprocesses.h"
#include "hostentries.h"
#include "supervision.h"
#include "webmanagerclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include "tray.h"

#include <optional>

class KDBusService;
class KStatusNotifierItem;
class ManagerLog;
class QAction;
class QCloseEvent;
class QMenu;
class QNetworkAccessManager;
class QShowEvent;
class QUrl;

namespace Ui
{
class MainWindow;
}

// The program's only window: the web manager process, the status poll, the host
// list, the manager log and the tray icon all hang off it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // startHidden: hide (or, without a tray, minimise) the window right after start,
    // as the AutoHideTelvane setting does. service: followed from before the start-up
    // decisions on, which may wait for answers (see followSecondStarts()).
    explicit MainWindow(QWidget *parent = nullptr, bool startHidden = false, KDBusService *service = nullptr);
    ~MainWindow() override;

    // Another start of the program asked for this window: show it, in front.
    void bringToFront();
    // Every later start of the program hands over to this window through the service.
    void followSecondStarts(KDBusService &service);

    // Something stopped that nobody asked to stop: a desktop notification, and the
    // tray asks for attention until the window is shown. Never called for a stop
    // that the user asked for.
    void reportServerStopped(const QString &profile);
    void reportManagerEnded(QProcess::ExitStatus status, int exitCode, const QStringList &lastLines);
    void reportManagerNotAnswering();

    // Status indicators: field text, style sheet, tray text and icon together.
    void setINDIServerIndicator(bool online);
    void setWebManagerIndicator(bool online);
    // Everything offline: indicators, profiles, drivers, server address; poll stopped.
    void setManagerOffline();

    // Plain existence tests on the stored settings.
    bool pythonInstalled();
    bool indiWebInstalled();
    bool venvPythonInstalled();
    bool pipInstalled();

    // Requests to the web manager.
    QString webManagerURL();
    QString indiServerAddress(const QString &port);
    // A GET ends by the earlier of its own time-out and the given deadline.
    bool getJSON(const QUrl &url, QJsonDocument &document, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    void sendPostRequest(const QUrl &url);
    bool isWebManagerOnline();

    // Status poll.
    void refreshStatus();
    // One status request of the running tick, within the tick's deadline.
    bool fetchStatus(const char *path, QJsonDocument &document);
    bool getServerStatus(QString &activeProfile);
    QStringList getProfiles();
    QString getSelectedProfilePort();
    bool getRunningDrivers(QString &drivers);

    // Host list.
    void updateHostList();
    void hostSelectionChanged();

    // Environment of the web manager.
    void configureEnvironment();
    void setEnvironmentVariable(const QString &name, const QString &value);
    void setEnvironmentPath(const QString &name, const QString &path);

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
    void appendManagerLogEntry();
    void createManagerLogEntry(QString text);
    void appendManagerLogEntry(QString entry);
    void managerClosed(int result);
    void showPreferences();
    void setLogVisible(bool visible);
    void updateSettings();

private:
    friend struct MainWindowTestAccess;

    void showAboutBox();
    // Hides the window into the tray, or minimises it where no tray could bring it back.
    void hideWindow();
    void toggleFromTray();
    // The tray item with its menu, made once the shown window has been painted.
    void createTrayItem(QMenu *trayMenu);
    // Writes to the tray item only what differs from what it shows already.
    void updateTray();
    void setTrayAttention(bool attention);
    void stopOwnWebManagerBeforeExit();
    // The own web manager: started (the restart keeps the failure count), ended with
    // whatever it left behind, and what happens when it ends by itself.
    void setUpSupervisor();
    void launchWebManager();
    void cancelRestart();
    void endOwnWebManager();
    void endLeftOvers(const QList<ChildProcesses::Process> &processes);
    // Everything about an end of the own web manager that nobody asked for; showReason:
    // it ended with an error or at once, and the log opens itself.
    void managerEndedUnexpectedly(const QString &reason, const QStringList &lastLines, bool showReason);
    void restartAfterFailure();
    void restoreProfile();
    // Each status poll's server state; a stop nobody asked for is reported once.
    void noteServerRunning(bool running, const QString &activeProfile);
    void serverStoppedUnexpectedly(const QString &profile);
    // The port of the manager link, shown with the link whenever a host is chosen.
    void showManagerPort();

    // The one network access manager of all requests, so that connections are kept.
    QNetworkAccessManager *networkManager();
    // A POST sent with its request target exactly as given, for targets that QUrl
    // would change.
    void sendRawPostRequest(const QUrl &base, const QByteArray &target);
    // Logs a failed GET while the program runs the web manager, once while it repeats.
    void logRequestFailure(const QString &line);

    Ui::MainWindow *ui;
    bool webManagerStarted = false;
    QPointer<QProcess> webManagerProcess;
    QSize compactSize;
    QTimer statusTimer;
    QAction *managerStatusAction = nullptr;
    QAction *serverStatusAction = nullptr;
    KStatusNotifierItem *trayItem = nullptr;
    TrayPresence *trayPresence = nullptr;
    // What the indicators and the tray show now; unset until first written.
    std::optional<bool> shownManagerOnline;
    std::optional<bool> shownServerOnline;
    std::optional<TrayState> shownTrayState;
    bool trayAttention = false;
    QStringList shownProfiles;
    QString shownActiveProfile;
    QString shownDrivers;
    QList<QHostAddress> shownAddresses;
    HostNetworkWatch networkWatch;
    QString currentLogFile;
    ManagerLog *managerLog = nullptr;
    // A status refresh is waiting for its answers; a second one is skipped.
    bool refreshRunning = false;
    QNetworkAccessManager *network = nullptr;
    // The deadline and the web manager of the refresh under way, shared by its requests.
    QDeadlineTimer pollDeadline{QDeadlineTimer::Forever};
    QString pollURL;
    // Whether a request of the refresh under way failed.
    bool pollFailed = false;
    // Counts the calls of setManagerOffline; a refresh that saw it change is outdated.
    quint64 offlineGeneration = 0;
    // The profiles as this refresh's one request found them; the port is read from it.
    QJsonDocument tickProfiles;
    // Whether this refresh's status request was answered.
    bool statusAnswered = false;
    WebManagerClient::RequestErrorLog requestErrors;
    WebManagerClient::SilenceWatch statusSilence;
    // The host list is rebuilt at the next check whatever the addresses say.
    bool hostListOutdated = false;
    ServerWatch serverWatch;
    RestartPolicy restartPolicy;
    OutputTail recentOutput;
    // Since the own web manager's start.
    QElapsedTimer webManagerClock;
    // The start after an unexpected end, and then the start of the profile that ran.
    QTimer restartTimer;
    QTimer profileTimer;
    QString profileToRestore;
    int profileTries = 0;
};
