#include "opsmanager.h"
#include "ui_opsmanager.h"

#include "autostartentry.h"
#include "defaultpaths.h"
#include "inputdialogs.h"
#include "launchatstartup.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "options.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

const QString OpsManager::defaultServiceFilePath = QStringLiteral("/etc/systemd/system/telvane.service");

OpsManager::OpsManager(MainWindow *parent)
    : QWidget(parent)
    , ui(new Ui::OpsManager)
{
    ui->setupUi(this);

    serviceFilePath = defaultServiceFilePath;

    connect(ui->kcfg_ManagerPortNumberDefault, &QCheckBox::clicked, this, &OpsManager::updateFromCheckBoxes);
    connect(ui->kcfg_LogFilePathDefault, &QCheckBox::clicked, this, &OpsManager::updateFromCheckBoxes);
    connect(ui->launchAtStartup, &QCheckBox::clicked, this, &OpsManager::toggleLaunchAtStartup);
    connect(ui->startAtLogin, &QCheckBox::clicked, this, &OpsManager::setStartAtLogin);

    // The dialog loads the stored values into the widgets after this constructor
    // returns; the Default boxes must be applied after that.
    QTimer::singleShot(100, this, &OpsManager::updateFromCheckBoxes);
}

OpsManager::~OpsManager()
{
    delete ui;
}

void OpsManager::setServiceFilePath(const QString &path)
{
    serviceFilePath = path;
}

void OpsManager::updateFromCheckBoxes()
{
    ui->kcfg_ManagerPortNumber->setReadOnly(ui->kcfg_ManagerPortNumberDefault->isChecked());
    ui->kcfg_LogFilePath->setReadOnly(ui->kcfg_LogFilePathDefault->isChecked());

    ui->kcfg_ManagerPortNumber->setText(ui->kcfg_ManagerPortNumberDefault->isChecked() ? getDefaultPath(QStringLiteral("ManagerPortNumber"))
                                                                                       : Options::managerPortNumber());
    ui->kcfg_LogFilePath->setText(ui->kcfg_LogFilePathDefault->isChecked() ? getDefaultPath(QStringLiteral("LogFilePath")) : Options::logFilePath());

    ui->launchAtStartup->setChecked(checkLaunchAtStartup());
    ui->startAtLogin->setChecked(AutostartEntry::exists());
}

void OpsManager::setLaunchAtStartup(bool launchAtStart)
{
    const QString stagingFilePath = QDir::homePath() + QStringLiteral("/telvane.service");
    const QString messageTitle = QStringLiteral("message");
    const QString noPassword
        = i18n("Since we cannot get your sudo password, we can't complete your request.  You can try clicking the button again and entering your password, or "
               "manually do it using the following steps in a Terminal.");

    QString password;
    const auto forgetPassword = qScopeGuard([&password] {
        wipe(password);
    });
    bool confirmed = false;

    if (launchAtStart) {
        bool delayConfirmed = false;
        int delay = InputDialogs::getInt(i18n("Get Delay for Startup"),
                                         i18n("Your system probably needs a delay at startup for the Window Manager to load, how long would you like?:"),
                                         20,
                                         0,
                                         100,
                                         1,
                                         &delayConfirmed);
        if (!delayConfirmed) {
            delay = 0;
        }

        const QString text = serviceFileText(delay, QDir::homePath(), QString::fromLocal8Bit(qgetenv("USER")), QCoreApplication::applicationFilePath());
        {
            // Closed before the commands run, so that they move what is on disk.
            QFile stagingFile(stagingFilePath);
            if (stagingFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                stagingFile.write((text + QLatin1Char('\n')).toUtf8());
            }
        }

        password = InputDialogs::getText(QStringLiteral("Get Password"),
                                         i18n("To create the service file and enable the service, we need to use sudo. \nYour admin password please:"),
                                         QLineEdit::Password,
                                         QString(),
                                         &confirmed);
        if (confirmed && !password.isEmpty()) {
            // The moved file still belongs to the user; a unit in the system's folder
            // that the user could edit would hand out root rights at the next start.
            runWithSudo({{QStringLiteral("mv"), stagingFilePath, serviceFilePath},
                         {QStringLiteral("chown"), QStringLiteral("root:root"), serviceFilePath},
                         {QStringLiteral("chmod"), QStringLiteral("644"), serviceFilePath},
                         {QStringLiteral("systemctl"), QStringLiteral("daemon-reload")},
                         {QStringLiteral("systemctl"), QStringLiteral("enable"), QStringLiteral("telvane.service")}},
                        password);
        } else {
            MessageBox::information(messageTitle, noPassword);
            MessageBox::information(messageTitle,
                                    QStringLiteral("sudo mv ") + stagingFilePath + QLatin1Char(' ') + serviceFilePath + QLatin1Char('\n')
                                        + QStringLiteral("sudo chown root:root ") + serviceFilePath + QLatin1Char('\n') + QStringLiteral("sudo chmod 644 ")
                                        + serviceFilePath + QLatin1Char('\n') + QStringLiteral("sudo systemctl daemon-reload\n")
                                        + QStringLiteral("sudo systemctl enable telvane.service\n"));
        }
    } else {
        password = InputDialogs::getText(QStringLiteral("Get Password"),
                                         i18n("To delete the service file and stop the service, we need to use sudo. \nYour admin password please:"),
                                         QLineEdit::Password,
                                         QString(),
                                         &confirmed);
        if (confirmed && !password.isEmpty()) {
            runWithSudo({{QStringLiteral("rm"), serviceFilePath}, {QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}}, password);
        } else {
            MessageBox::information(messageTitle, noPassword);
            MessageBox::information(messageTitle,
                                    QStringLiteral("sudo rm ") + serviceFilePath + QLatin1Char('\n') + QStringLiteral("sudo systemctl daemon-reload\n"));
        }
    }

    ui->launchAtStartup->setChecked(checkLaunchAtStartup());
}

bool OpsManager::checkLaunchAtStartup()
{
    return QFileInfo::exists(serviceFilePath);
}

void OpsManager::toggleLaunchAtStartup()
{
    setLaunchAtStartup(!checkLaunchAtStartup());
}

void OpsManager::setStartAtLogin(bool startAtLogin)
{
    const bool done = startAtLogin ? AutostartEntry::write() : AutostartEntry::remove();
    if (!done) {
        MessageBox::warning(QStringLiteral("message"), i18n("The autostart entry %1 could not be changed.", AutostartEntry::path()));
    }
    ui->startAtLogin->setChecked(AutostartEntry::exists());
}
