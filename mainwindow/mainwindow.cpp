// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The window itself: its tray icon, icons, indicators, log area, About box and help
// links, the installation checks, and the decisions made at start and at quitting.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "buildinfo.h"
#include "icontheme.h"
#include "installation.h"
#include "links.h"
#include "logroom.h"
#include "managerlog.h"
#include "messagebox.h"
#include "notifications.h"
#include "options.h"
#include "preferencesdialog.h"
#include "profilebox.h"
#include "quitsignals.h"
#include "settingchecks.h"
#include "settingsfile.h"
#include "webmanagerapi.h"
#include "whenexposed.h"

#include <KAcceleratorManager>
#include <KDBusService>
#include <KLocalizedString>
#include <KStandardShortcut>
#include <KStatusNotifierItem>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QWhatsThis>

namespace
{
const QString onlineStyle = QStringLiteral("QLineEdit {background-color: green;}");
const QString offlineStyle = QStringLiteral("QLineEdit {background-color: red;}");
const QString silentStyle = QStringLiteral("QLineEdit {background-color: orange;}");
const QString greenLight = QStringLiteral(":/media/icons/green.png");
const QString redLight = QStringLiteral(":/media/icons/red.png");
const QString logo = QStringLiteral(":/media/images/indi_logo.png");

void openLink(QLatin1StringView address)
{
    QDesktopServices::openUrl(QUrl(address));
}
}

MainWindow::MainWindow(QWidget *parent, bool startHidden, KDBusService *service)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , core(new Observatory(this))
{
    setWindowTitle(i18n("Telvane"));
    // Closing the window is decided by its close question; a quit that waits for the
    // answer whether another web manager runs must not end the program before.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    {
        // Started after the window's first event, whose accessibility set-up looks for
        // plugins too (one lookup waits for the other), and done by the end of the
        // form, whose menu bar reads the first image.
        const ImagePluginsLoadedMeanwhile imagePlugins;
        ui->setupUi(this);
    }
    ui->webManagerLog->setMaximumBlockCount(maximumLogViewParagraphs);
    managerLog = new ManagerLog(ui->webManagerLog, this);
    connect(managerLog, &ManagerLog::processOutputEntry, this, &MainWindow::appendManagerLogEntry);
    // The last lines are kept for telling why the web manager ended.
    connect(managerLog, &ManagerLog::processOutputEntry, core, &Observatory::noteOutputEntry);
    connect(managerLog, &ManagerLog::note, this, &MainWindow::createManagerLogEntry);
    connect(ui->clearLog, &QPushButton::clicked, ui->webManagerLog, &QPlainTextEdit::clear);
    connect(ui->clearLog, &QPushButton::clicked, managerLog, &ManagerLog::clearView);

    // A click on any of the program's popups brings the window.
    Notifications::setShowWindow([window = QPointer<MainWindow>(this)]() {
        if (window) {
            window->showAndRaise();
        }
    });

    // What the core does and knows, shown.
    connect(core, &Observatory::logEntry, this, &MainWindow::createManagerLogEntry);
    connect(core, &Observatory::logLine, this, &MainWindow::appendManagerLogEntry);
    connect(core, &Observatory::outputReceived, this, &MainWindow::readManagerOutput);
    connect(core, &Observatory::outputEnded, managerLog, &ManagerLog::endProcessOutput);
    connect(core, &Observatory::managerEnded, this, &MainWindow::managerClosed);
    connect(core, &Observatory::serverStoppedUnexpectedly, this, &MainWindow::reportServerStopped);
    connect(core, &Observatory::managerNotAnswering, this, &MainWindow::reportManagerNotAnswering);
    connect(core, &Observatory::showLogRequested, this, [this]() {
        ui->showLog->setChecked(true);
    });
    connect(core, &Observatory::stateChanged, this, &MainWindow::showState);
    connect(core, &Observatory::profileRestarting, this, [this](const QString &profile) {
        // Shown in the box, as if it had been chosen there.
        if (ui->profileBox->findText(profile) < 0) {
            ui->profileBox->addItem(profile);
        }
        ui->profileBox->setCurrentText(profile);
    });
    // Each tick checks the host list first, then refreshes the status.
    connect(core, &Observatory::pollTick, this, &MainWindow::updateHostList);
    core->setForeignManagerQuestion([this]() {
        return askEndForeignManager();
    });

    // Read once for the window icon, the tray item and the picture in the window.
    const QPixmap logoPicture(logo);
    setWindowIcon(QIcon(logoPicture));

    // Owned by the tray item, which deletes it.
    auto *trayMenu = new QMenu();
    managerStatusAction = new QAction(QIcon(redLight), QStringLiteral("Web Manager: Offline"), this);
    managerStatusAction->setIconVisibleInMenu(true);
    trayMenu->addAction(managerStatusAction);
    serverStatusAction = new QAction(QIcon(redLight), QStringLiteral("INDI Server: Offline"), this);
    serverStatusAction->setIconVisibleInMenu(true);
    trayMenu->addAction(serverStatusAction);
    trayMenu->addSeparator();
    auto *hideAction = new QAction(QStringLiteral("Hide App Window"), this);
    connect(hideAction, &QAction::triggered, this, &MainWindow::hideWindow);
    trayMenu->addAction(hideAction);
    auto *showAction = new QAction(QStringLiteral("Show App Window"), this);
    connect(showAction, &QAction::triggered, this, &MainWindow::showAndRaise);
    trayMenu->addAction(showAction);
    trayMenu->addSeparator();
    auto *openAction = new QAction(QStringLiteral("Open Web Manager"), this);
    connect(openAction, &QAction::triggered, this, &MainWindow::openWebManager);
    trayMenu->addAction(openAction);
    auto *quitAction = new QAction(QStringLiteral("Quit"), this);
    connect(quitAction, &QAction::triggered, this, &QCoreApplication::quit);
    trayMenu->addAction(quitAction);
    // Also in the window, so that its shortcut works there.
    quitAction->setShortcuts(KStandardShortcut::shortcut(KStandardShortcut::Quit));
    addAction(quitAction);

    QPalette tooltipPalette = QApplication::palette();
    tooltipPalette.setColor(QPalette::ToolTipBase, Qt::black);
    tooltipPalette.setColor(QPalette::ToolTipText, Qt::yellow);
    QApplication::setPalette(tooltipPalette);

    // One icon for both buttons of a glyph: each is read and checked when it is made.
    const bool dark = usesDarkIcons(this);
    const QIcon stop = glyphIcon(QStringLiteral("media-playback-stop"), dark);
    const QIcon start = glyphIcon(QStringLiteral("media-playback-start"), dark);
    const QIcon configure = glyphIcon(QStringLiteral("configure"), dark);
    const QIcon copy = glyphIcon(QStringLiteral("edit-copy"), dark);
    ui->restartDriver->setIcon(glyphIcon(QStringLiteral("view-refresh"), dark));
    ui->stopWebManager->setIcon(stop);
    ui->stopINDIServer->setIcon(stop);
    ui->restartWebManager->setIcon(start);
    ui->startINDIServer->setIcon(start);
    ui->configureWebManager->setIcon(configure);
    ui->configureINDIServer->setIcon(configure);
    ui->copyManagerToClipboard->setIcon(copy);
    ui->copyServerToClipboard->setIcon(copy);
    showProfileNameInToolTip(ui->profileBox);

    ui->logViewer->hide();
    // Keyboard accelerators for the menus and buttons, chosen where the texts allow.
    // Like the picture, before the window is fitted to its contents: each changes
    // what the layout measures.
    KAcceleratorManager::manage(this);
    ui->INDILogo->setPixmap(logoPicture);
    adjustSize();
    compactSize = size();

    connect(ui->configureWebManager, &QPushButton::clicked, this, &MainWindow::showPreferences);
    setUpDriverList();
    connect(ui->actionPreferences, &QAction::triggered, this, &MainWindow::showPreferences);
    connect(ui->restartWebManager, &QPushButton::clicked, this, &MainWindow::startWebManager);
    connect(ui->stopWebManager, &QPushButton::clicked, this, &MainWindow::stopWebManager);
    connect(ui->configureINDIServer, &QPushButton::clicked, this, &MainWindow::openWebManager);
    connect(ui->startINDIServer, &QPushButton::clicked, this, &MainWindow::startINDIServer);
    connect(ui->stopINDIServer, &QPushButton::clicked, this, &MainWindow::stopINDIServer);
    connect(ui->showLog, &QPushButton::toggled, this, &MainWindow::setLogVisible);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAboutBox);
    connect(ui->actionMain_Window, &QAction::triggered, this, &QWidget::show);
    connect(ui->ipListDisplay, &QListWidget::itemSelectionChanged, this, &MainWindow::hostSelectionChanged);
    connect(ui->copyManagerToClipboard, &QPushButton::clicked, this, [this]() {
        QGuiApplication::clipboard()->setText(ui->displayWebManagerPath->text(), QClipboard::Clipboard);
    });
    connect(ui->copyServerToClipboard, &QPushButton::clicked, this, [this]() {
        QGuiApplication::clipboard()->setText(ui->displayINDIServerPath->text(), QClipboard::Clipboard);
    });
    connect(ui->actionINDI_Details, &QAction::triggered, this, []() {
        openLink(Links::indiDetails);
    });
    connect(ui->actionINDI_Forum, &QAction::triggered, this, []() {
        openLink(Links::indiForum);
    });
    connect(ui->actionINDI_Web_Details, &QAction::triggered, this, []() {
        openLink(Links::indiWebDetails);
    });
    connect(ui->actionINDI_Clients, &QAction::triggered, this, []() {
        openLink(Links::indiClients);
    });
    connect(ui->actionOS_X_Build_Script, &QAction::triggered, this, []() {
        openLink(Links::macOSBuildScript);
    });
    connect(ui->actionWhat_s_This_2, &QAction::triggered, this, []() {
        QWhatsThis::enterWhatsThisMode();
    });
    connect(ui->whatsThis, &QPushButton::clicked, this, []() {
        QWhatsThis::enterWhatsThisMode();
    });
    connect(ui->openWebManager, &QPushButton::clicked, this, &MainWindow::openWebManager);
    // The server address is part of the tray's tooltip.
    connect(ui->displayINDIServerPath, &QLineEdit::textChanged, this, &MainWindow::updateTray);
    // The address follows the profile chosen in the box.
    connect(ui->profileBox, &QComboBox::currentTextChanged, this, &MainWindow::showServerAddress);

    // The menu action hides through the same rule as the tray entry.
    connect(ui->actionHIde_Window, &QAction::triggered, this, &MainWindow::hideWindow);
    ui->actionPreferences->setShortcuts(KStandardShortcut::shortcut(KStandardShortcut::Preferences));
    // F10 opens the first menu, as on most desktops.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    connect(menuKey, &QAction::triggered, this, [this]() {
        menuBar()->setActiveAction(ui->menuTelvane->menuAction());
    });
    addAction(menuKey);

    core->startPolling();

    if (service) {
        followSecondStarts(*service);
    }
    show();

    // Read before the window existed; the defaults stand in for what could not be.
    if (const QString problem = unreadableSettingsMessage(); !problem.isEmpty()) {
        createManagerLogEntry(problem);
    }
    // Values that no address, path or command line can take are not used.
    const QStringList refused = refuseUnusableSettings();
    for (const QString &text : refused) {
        createManagerLogEntry(text);
    }

    // Start-up decisions.
    setINDIServerIndicator(false);
    setWebManagerIndicator(false);

    // The check asks once the window is on the screen, so that its first paint waits
    // for no request. The tray item comes after it, since registering with the tray
    // host waits on the session bus, and before anything that may ask or open a dialog.
    whenExposed(this, [this, trayMenu, startHidden]() {
        core->checkWebManagerOnline([this, trayMenu, startHidden](bool managerAlreadyRunning) {
            createTrayItem(trayMenu);
            // Hidden a moment later, once there is a tray item to bring the window back.
            QTimer::singleShot(10, this, [this, startHidden]() {
                if (startHidden || Options::autoHideTelvane()) {
                    hideWindow();
                }
            });
            decideAtStart(managerAlreadyRunning);
        });
    });

    // The tray's "Quit" ends a hidden window's program without the close question;
    // the web manager's INDI server would then outlive it, so stop it here too.
    connect(qApp, &QCoreApplication::aboutToQuit, core, &Observatory::stopBeforeExit);
}

void MainWindow::decideAtStart(bool managerAlreadyRunning)
{
    // A quit signal meanwhile: nothing is started, asked or opened any more.
    if (QuitSignals::quitRequested()) {
        return;
    }
    const auto decide = [this]() {
        if (QuitSignals::quitRequested()) {
            return;
        }
        if (pythonInstalled() && indiWebInstalled()) {
            applySettings([this]() {
                if (Options::autoLaunchManager()) {
                    startWebManager();
                }
            });
            return;
        }
        MessageBox::information(QStringLiteral("message"),
                                i18n("Please configure the INDI Web Manager.  The Preferences Dialog will now open. \n\nPython, Pip, and INDIWeb need "
                                     "to be installed and configured to use this program.  \n\nINDIWeb can be installed on Linux using the installer "
                                     "button in the Preferences Dialog, but python and pip must be installed from the command line."));
        if (!QuitSignals::quitRequested()) {
            showPreferences();
        }
    };
    if (managerAlreadyRunning) {
        core->stopWebManager(decide);
    } else {
        decide();
    }
}

MainWindow::~MainWindow()
{
    // A web manager still running is killed when the core goes, which is done here,
    // while the window is whole; its last output reaches neither the log nor the window.
    managerLog->disconnect(this);
    core->disconnect(this);
    delete core;
    delete ui;
}

void MainWindow::createTrayItem(QMenu *trayMenu)
{
    const QIcon icon = windowIcon();
    trayItem = new KStatusNotifierItem(QStringLiteral("org.telvane.Telvane"), this);
    // Our own menu and "Quit" only: no "Restore" or second "Quit" from the item.
    trayItem->setStandardActionsEnabled(false);
    trayItem->setCategory(KStatusNotifierItem::ApplicationStatus);
    trayItem->setTitle(QStringLiteral("Telvane"));
    // Its icon carries the light, drawn by updateTray() below from the first state on.
    trayItem->setToolTipIconByPixmap(icon);
    trayItem->setContextMenu(trayMenu);
    // A click goes to toggleFromTray alone: the item would also show and hide the
    // window it takes from its parent, without the rule for desktops with no tray.
    trayItem->setAssociatedWindow(nullptr);
    connect(trayItem, &KStatusNotifierItem::activateRequested, this, &MainWindow::toggleFromTray);

    // Without a tray a hidden window could not be brought back: one hidden when the
    // tray goes away comes back minimised.
    trayPresence = new TrayPresence(this);
    connect(trayPresence, &TrayPresence::availabilityChanged, this, [this](bool available) {
        if (!available && isHidden()) {
            showMinimized();
        }
    });
    QTimer::singleShot(0, trayPresence, &TrayPresence::checkFallback);
    updateTray();
}

void MainWindow::setINDIServerIndicator(bool online)
{
    // Written only when it changes: every write repaints the field and sends the
    // tray's menu over D-Bus again.
    if (shownServerOnline == online) {
        return;
    }
    shownServerOnline = online;
    ui->serverStatusDisplay->setText(online ? i18n("Online") : i18n("Offline"));
    ui->serverStatusDisplay->setStyleSheet(online ? onlineStyle : offlineStyle);
    serverStatusAction->setText(online ? QStringLiteral("INDI Server: Online") : QStringLiteral("INDI Server: Offline"));
    serverStatusAction->setIcon(QIcon(online ? greenLight : redLight));
    updateTray();
}

void MainWindow::setWebManagerIndicator(bool online, bool answering)
{
    // Silence matters only while it runs.
    answering = answering || !online;
    if (shownManagerOnline == online && shownManagerAnswering == answering) {
        return;
    }
    shownManagerOnline = online;
    shownManagerAnswering = answering;
    if (online && !answering) {
        ui->statusDisplay->setText(i18n("Not answering"));
        ui->statusDisplay->setStyleSheet(silentStyle);
        managerStatusAction->setText(QStringLiteral("Manager: Not answering"));
        managerStatusAction->setIcon(trayLightIcon(TrayLight::Amber));
    } else {
        ui->statusDisplay->setText(online ? i18n("Online") : i18n("Offline"));
        ui->statusDisplay->setStyleSheet(online ? onlineStyle : offlineStyle);
        managerStatusAction->setText(online ? QStringLiteral("Manager: Online") : QStringLiteral("Manager: Offline"));
        managerStatusAction->setIcon(QIcon(online ? greenLight : redLight));
    }
    updateTray();
}

void MainWindow::showState(const ObservatoryState &state)
{
    setWebManagerIndicator(state.managerStarted, !state.managerSilent);
    setINDIServerIndicator(state.serverRunning);

    // The box lost what was written last when it was emptied.
    const bool boxEmptied = ui->profileBox->count() != shownProfiles.size();
    if (shownProfiles != state.profiles || boxEmptied || shownActiveProfile != state.activeProfile) {
        // The address is written once, for the box as it ends up.
        refillingBox = true;
        ui->profileBox->clear();
        ui->profileBox->addItems(state.profiles);
        ui->profileBox->setCurrentText(state.activeProfile);
        refillingBox = false;
        shownProfiles = state.profiles;
        shownActiveProfile = state.activeProfile;
    }
    if (ui->profileBox->isEnabled() == state.serverRunning) {
        ui->profileBox->setEnabled(!state.serverRunning);
    }
    showServerAddress();
    showDrivers(state);
}

void MainWindow::showServerAddress()
{
    if (refillingBox) {
        return;
    }
    // Empty while nothing was asked since the web manager went offline.
    const QString address = core->state().polled ? indiServerAddress(core->state().portOf(ui->profileBox->currentText())) : QString();
    if (ui->displayINDIServerPath->text() != address) {
        ui->displayINDIServerPath->setText(address);
        ui->displayINDIServerPath->setCursorPosition(0);
    }
}

void MainWindow::setManagerOffline()
{
    core->setManagerOffline();
}

void MainWindow::refreshStatus()
{
    core->refresh();
}

bool MainWindow::pythonInstalled()
{
    return Installation::pythonInstalled();
}

bool MainWindow::indiWebInstalled()
{
    return Installation::indiWebInstalled();
}

bool MainWindow::venvPythonInstalled()
{
    return Installation::venvPythonInstalled();
}

bool MainWindow::pipInstalled()
{
    return Installation::pipInstalled();
}

QString MainWindow::webManagerURL()
{
    return ::webManagerURL();
}

QString MainWindow::indiServerAddress(const QString &port)
{
    return ::indiServerAddress(port);
}

void MainWindow::startWebManager()
{
    core->startWebManager();
}

void MainWindow::stopWebManager()
{
    core->stopWebManager();
}

void MainWindow::startINDIServer()
{
    core->startServer(ui->profileBox->currentText());
}

void MainWindow::stopINDIServer()
{
    core->stopServer();
}

bool MainWindow::askEndForeignManager()
{
    return MessageBox::question(QStringLiteral("Message"), i18n("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?"))
        == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    MessageRequest question;
    question.icon = QMessageBox::NoIcon;
    question.text = i18n("Do you really want to quit, or just hide the window?");
    question.buttons = QMessageBox::NoButton;
    question.customButtons
        = {{QCoreApplication::translate("MainWindow", "Quit"), QMessageBox::YesRole}, {QCoreApplication::translate("MainWindow", "Hide"), QMessageBox::NoRole}};
    const bool quit = MessageBox::show(question).customButton == 0;

    if (quit) {
        // The own web manager is stopped once the event loop has ended; one that is not
        // ours is asked about first.
        if (core->webManagerStarted()) {
            event->accept();
            QCoreApplication::exit(0);
            return;
        }
        // The window goes at once; the program ends once it is known whether another
        // web manager answers, and the user has been asked about it.
        event->accept();
        if (!quitting) {
            quitting = true;
            core->stopAnyWebManager([]() {
                QCoreApplication::exit(0);
            });
        }
    } else {
        event->ignore();
        hideWindow();
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    setTrayAttention(false);
    // After the window is on the screen, where the check's wait delays nothing.
    if (trayPresence) {
        QTimer::singleShot(0, trayPresence, &TrayPresence::checkFallback);
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Brought to the front by other means than the tray: the user has seen it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        setTrayAttention(false);
    }
}

void MainWindow::showAndRaise()
{
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::bringToFront()
{
    showAndRaise();
}

void MainWindow::followSecondStarts(KDBusService &service)
{
    connect(&service, &KDBusService::activateRequested, this, &MainWindow::bringToFront);
}

void MainWindow::hideWindow()
{
    // Until the tray item is made, nothing could bring a hidden window back.
    if (trayPresence && trayPresence->available()) {
        hide();
    } else {
        showMinimized();
    }
}

void MainWindow::toggleFromTray()
{
    setTrayAttention(false);
    if (isVisible() && !isMinimized() && isActiveWindow()) {
        hideWindow();
    } else {
        showAndRaise();
    }
}

void MainWindow::updateTray()
{
    // The item comes after the start-up check.
    if (!trayItem) {
        return;
    }
    TrayState state;
    state.managerOnline = shownManagerOnline.value_or(false);
    state.managerAnswering = shownManagerAnswering.value_or(true);
    state.serverOnline = shownServerOnline.value_or(false);
    state.serverAddress = state.serverOnline ? ui->displayINDIServerPath->text() : QString();
    state.attention = trayAttention;
    state.stoppedDrivers = state.serverOnline ? stoppedDrivers() : QStringList();
    // The item may have left NeedsAttention by itself when it was clicked.
    if (shownTrayState == state && trayItem->status() == trayItemStatus(state)) {
        return;
    }
    // The light is drawn into the icon itself: some panels draw no overlay, and the
    // XEmbed fallback would paint an overlay over the light's mark.
    if (!shownTrayState || trayLight(*shownTrayState) != trayLight(state)) {
        setTrayLight(trayItem, QPixmap(logo), trayLight(state));
    }
    setTrayStatus(trayItem, trayItemStatus(state));
    // After the status, which gives the fallback's tooltip the bare title again.
    setTrayToolTip(trayItem, trayToolTipTitle(), trayToolTipSubTitle(state));
    shownTrayState = state;
}

void MainWindow::setTrayAttention(bool attention)
{
    trayAttention = attention;
    updateTray();
}

void MainWindow::reportServerStopped(const QString &profile)
{
    Notifications::notifyServerStopped(profile);
    setTrayAttention(true);
}

void MainWindow::managerClosed(QProcess::ExitStatus status, int result, const QStringList &lastLines)
{
    Notifications::notifyManagerEnded(Notifications::managerEndReason(status, result), lastLines, [window = QPointer<MainWindow>(this)]() {
        if (window) {
            window->showAndRaise();
            window->ui->showLog->setChecked(true);
        }
    });
    setTrayAttention(true);
}

void MainWindow::reportManagerNotAnswering()
{
    Notifications::notifyManagerNotAnswering();
    setTrayAttention(true);
}

void MainWindow::setLogVisible(bool visible)
{
    ui->logViewer->setVisible(visible);
    if (visible) {
        LogRoom::makeRoom(this, ui->logViewer, ui->webManagerLog, compactSize);
    } else {
        LogRoom::giveBackRoom(this, compactSize);
    }
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MainWindow::showPreferences()
{
    openPreferencesDialog(this, [this]() {
        updateSettings();
    });
}

void MainWindow::showAboutBox()
{
    MessageRequest about;
    about.iconPixmap = QPixmap(logo);
    about.textFormat = Qt::RichText;
    about.text = ki18n("Telvane<br/>"
                       "&nbsp;&nbsp;Version: %1<br/>"
                       "&nbsp;&nbsp;Build: %2<br/><br/>"
                       "Please see the project's web page<br/><a href=\"%3\">%3</a><br/>for details and source code.")
                     .subs(QStringLiteral(TELVANE_VERSION_STRING))
                     .subs(QStringLiteral(TELVANE_BUILD_STAMP))
                     .subs(Links::projectPage)
                     .toString();
    MessageBox::show(about);
}
