// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The window itself: its tray icon, icons, indicators, log area, About box and help
// links, the installation checks, and the decisions made at start and at quitting.
#include "mainwindow.h"
#include "ui_MainWindow.h"

#include "buildinfo.h"
#include "externalprograms.h"
#include "icontheme.h"
#include "links.h"
#include "logroom.h"
#include "managerlog.h"
#include "messagebox.h"
#include "notifications.h"
#include "options.h"
#include "profilebox.h"
#include "settingsfile.h"
#include "webmanagerapi.h"

#include <KAcceleratorManager>
#include <KDBusService>
#include <KLocalizedString>
#include <KStandardShortcut>
#include <KStatusNotifierItem>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QWhatsThis>

namespace
{
const QString onlineStyle = QStringLiteral("QLineEdit {background-color: green;}");
const QString offlineStyle = QStringLiteral("QLineEdit {background-color: red;}");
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
{
    setWindowTitle(i18n("Telvane"));
    {
        // Started after the window's first event, whose accessibility set-up looks for
        // plugins too (one lookup waits for the other), and done by the end of the
        // form, whose menu bar reads the first image.
        const ImagePluginsLoadedMeanwhile imagePlugins;
        ui->setupUi(this);
    }
    ui->webManagerLog->setMaximumBlockCount(maximumLogViewParagraphs);
    managerLog = new ManagerLog(ui->webManagerLog, this);
    connect(managerLog, &ManagerLog::processOutputEntry, this, qOverload<QString>(&MainWindow::appendManagerLogEntry));
    // The last lines are kept for telling why the web manager ended.
    connect(managerLog, &ManagerLog::processOutputEntry, this, [this](const QString &entry) {
        recentOutput.add(entry);
    });
    connect(managerLog, &ManagerLog::note, this, &MainWindow::createManagerLogEntry);
    connect(ui->clearLog, &QPushButton::clicked, managerLog, &ManagerLog::clearView);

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
    connect(ui->actionPreferences, &QAction::triggered, this, &MainWindow::showPreferences);
    connect(ui->restartWebManager, &QPushButton::clicked, this, &MainWindow::startWebManager);
    connect(ui->stopWebManager, &QPushButton::clicked, this, &MainWindow::stopWebManager);
    connect(ui->configureINDIServer, &QPushButton::clicked, this, &MainWindow::openWebManager);
    connect(ui->startINDIServer, &QPushButton::clicked, this, &MainWindow::startINDIServer);
    connect(ui->stopINDIServer, &QPushButton::clicked, this, &MainWindow::stopINDIServer);
    connect(ui->showLog, &QPushButton::toggled, this, &MainWindow::setLogVisible);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAboutBox);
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

    // Each tick checks the host list first, then refreshes the status.
    statusTimer.setInterval(WebManagerClient::pollInterval);
    connect(&statusTimer, &QTimer::timeout, this, &MainWindow::updateHostList);
    connect(&statusTimer, &QTimer::timeout, this, &MainWindow::refreshStatus);
    statusTimer.start();
    setUpSupervisor();

    if (service) {
        followSecondStarts(*service);
    }
    show();

    // Read before the window existed; the defaults stand in for what could not be.
    if (const QString problem = unreadableSettingsMessage(); !problem.isEmpty()) {
        createManagerLogEntry(problem);
    }

    // Start-up decisions.
    setINDIServerIndicator(false);
    setWebManagerIndicator(false);

    // While the check waits for its answers, the shown window gets painted. The tray
    // item comes after it, since registering with the tray host waits on the session
    // bus, and before anything that may ask or open a dialog.
    const bool managerAlreadyRunning = isWebManagerOnline();
    createTrayItem(trayMenu);
    if (managerAlreadyRunning) {
        stopWebManager();
    }

    if (pythonInstalled() && indiWebInstalled()) {
        updateSettings();
        if (Options::autoLaunchManager()) {
            startWebManager();
        }
    } else {
        MessageBox::information(QStringLiteral("message"),
                                i18n("Please configure the INDI Web Manager.  The Preferences Dialog will now open. \n\nPython, Pip, and INDIWeb need "
                                     "to be installed and configured to use this program.  \n\nINDIWeb can be installed on Linux using the installer "
                                     "button in the Preferences Dialog, but python and pip must be installed from the command line."));
        showPreferences();
    }

    QTimer::singleShot(10, this, [this, startHidden]() {
        if (startHidden || Options::autoHideTelvane()) {
            hideWindow();
        }
    });

    // The tray's "Quit" ends a hidden window's program without the close question;
    // the web manager's INDI server would then outlive it, so stop it here too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::stopOwnWebManagerBeforeExit);
}

MainWindow::~MainWindow()
{
    // A web manager still running is killed when the window's children go, and by
    // then the window is half destroyed: its last output and exit must not reach it.
    const auto processes = findChildren<QProcess *>();
    for (QProcess *process : processes) {
        process->disconnect(this);
    }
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
    trayItem->setIconByPixmap(icon);
    trayItem->setAttentionIconByPixmap(icon);
    trayItem->setToolTipIconByPixmap(icon);
    trayItem->setToolTipTitle(trayToolTipTitle());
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

void MainWindow::setWebManagerIndicator(bool online)
{
    if (shownManagerOnline == online) {
        return;
    }
    shownManagerOnline = online;
    ui->statusDisplay->setText(online ? i18n("Online") : i18n("Offline"));
    ui->statusDisplay->setStyleSheet(online ? onlineStyle : offlineStyle);
    managerStatusAction->setText(online ? QStringLiteral("Manager: Online") : QStringLiteral("Manager: Offline"));
    managerStatusAction->setIcon(QIcon(online ? greenLight : redLight));
    updateTray();
}

void MainWindow::setManagerOffline()
{
    ++offlineGeneration;
    setWebManagerIndicator(false);
    setINDIServerIndicator(false);
    ui->profileBox->clear();
    ui->driversDisplay->clear();
    ui->displayINDIServerPath->clear();
    statusTimer.stop();
}

bool MainWindow::pythonInstalled()
{
    return QFileInfo::exists(Options::systemPython());
}

bool MainWindow::indiWebInstalled()
{
    return QFileInfo::exists(indiWebExecutable(Options::iNDIWebVENVPath()));
}

bool MainWindow::venvPythonInstalled()
{
    return QFileInfo::exists(Options::iNDIWebVENVPath() + QStringLiteral("/bin/python"));
}

bool MainWindow::pipInstalled()
{
    return QFileInfo::exists(Options::iNDIWebVENVPath() + QStringLiteral("/bin/pip"));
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
        if (webManagerStarted || isWebManagerOnline()) {
            stopWebManager();
        }
        if (webManagerProcess) {
            webManagerProcess->waitForFinished(300);
        }
        event->accept();
        QCoreApplication::exit(0);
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
    state.serverOnline = shownServerOnline.value_or(false);
    state.serverAddress = state.serverOnline ? ui->displayINDIServerPath->text() : QString();
    state.attention = trayAttention;
    // The item may have left NeedsAttention by itself when it was clicked.
    if (shownTrayState == state && trayItem->status() == trayItemStatus(state)) {
        return;
    }
    if (!shownTrayState || trayLight(*shownTrayState) != trayLight(state)) {
        trayItem->setOverlayIconByPixmap(trayLightIcon(trayLight(state)));
    }
    if (trayItem->status() != trayItemStatus(state)) {
        trayItem->setStatus(trayItemStatus(state));
    }
    const QString subTitle = trayToolTipSubTitle(state);
    if (trayItem->toolTipSubTitle() != subTitle) {
        trayItem->setToolTipSubTitle(subTitle);
    }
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

void MainWindow::reportManagerEnded(QProcess::ExitStatus status, int exitCode, const QStringList &lastLines)
{
    Notifications::notifyManagerEnded(Notifications::managerEndReason(status, exitCode), lastLines, [window = QPointer<MainWindow>(this)]() {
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

void MainWindow::stopOwnWebManagerBeforeExit()
{
    if (!webManagerStarted) {
        return;
    }
    stopWebManager();
    if (webManagerProcess) {
        webManagerProcess->waitForFinished(300);
    }
}
