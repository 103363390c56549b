// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "opsmanager.h"
#include "ui_opsmanager.h"

#include "autostartentry.h"
#include "inputdialogs.h"
#include "launchatstartup.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "settingchecks.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QValidator>

namespace
{
// Accepts what settingPortNumber() takes, and the empty field on the way to it.
class PortNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // A line edit refuses a keystroke that would make its text Invalid, so a number that
    // settingPortNumber() rejects cannot be typed. Intermediate lets the user clear the field and
    // start again, but does not count as a finished entry.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty()) {
            return Intermediate;
        }
        return settingPortNumber(input) ? Acceptable : Invalid;
    }
};
}

const QString OpsManager::defaultServiceFilePath = QStringLiteral("/etc/systemd/system/telvane.service");

OpsManager::OpsManager(MainWindow *parent)
    : QWidget(parent)
    , ui(new Ui::OpsManager)
{
    ui->setupUi(this);

    // Has to be set before the timer below fires, because updateFromCheckBoxes() looks for the
    // file at this path.
    serviceFilePath = defaultServiceFilePath;

    defaultBoxes = DefaultBoxes(this);
    for (const DefaultBoxes::Field &field : defaultBoxes.fields()) {
        connect(field.box, &QCheckBox::clicked, this, &OpsManager::updateFromCheckBoxes);
    }
    // Only a port the web manager and its address can take.
    ui->kcfg_ManagerPortNumber->setValidator(new PortNumberValidator(ui->kcfg_ManagerPortNumber));
    // clicked comes only from the user, whereas toggled would also follow setChecked(). The slots
    // below correct the boxes with setChecked(), and with toggled each correction would start
    // another change of the system.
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

// Registration, removal and the check for the file all use this path. The box is not refreshed
// here; it follows at the next updateFromCheckBoxes() or at the end of a change.
void OpsManager::setServiceFilePath(const QString &path)
{
    serviceFilePath = path;
}

void OpsManager::updateFromCheckBoxes()
{
    defaultBoxes.apply();

    // Both boxes show what is on the disk, not a stored setting, so a unit file or autostart entry
    // changed outside the program is shown as it is.
    ui->launchAtStartup->setChecked(checkLaunchAtStartup());
    ui->startAtLogin->setChecked(AutostartEntry::exists());
}

// Gathers the steps and the password first, then hands both to runPrivilegedSteps(), which returns
// while the steps are still running. Until that call nothing on the system has changed, so each
// early return only has to put the box back.
void OpsManager::setLaunchAtStartup(bool launchAtStart)
{
    const QString messageTitle = QStringLiteral("message");
    const QString noPassword
        = i18n("Since we cannot get your sudo password, we can't complete your request.  You can try clicking the button again and entering your password, or "
               "manually do it using the following steps in a Terminal.");
    // The click has already flipped the box. On each early return this guard sets it back to what
    // the unit file says.
    auto showState = qScopeGuard([this] {
        ui->launchAtStartup->setChecked(checkLaunchAtStartup());
    });

    QString password;
    // Runs on every way out, also after runPrivilegedSteps() has returned with its steps still
    // going. The callback outlives this variable and must not capture it.
    const auto forgetPassword = qScopeGuard([&password] {
        wipe(password);
    });
    bool confirmed = false;
    QList<PrivilegedStep> steps;

    if (launchAtStart) {
        // Not $USER: unset or wrong, it would leave systemd to run the program as root.
        const QString user = LaunchAtStartup::userName();
        if (user.isEmpty()) {
            MessageBox::information(messageTitle,
                                    i18n("Your user account cannot be found in the user database, so the program cannot be set up to start with the "
                                         "system."));
            return;
        }
        bool delayConfirmed = false;
        int delay = InputDialogs::getInt(i18n("Get Delay for Startup"),
                                         i18n("Your system probably needs a delay at startup for the Window Manager to load, how long would you like?:"),
                                         20,
                                         0,
                                         100,
                                         1,
                                         &delayConfirmed);
        // Cancelling this question does not cancel the registration; it goes on with a delay of 0.
        // The way to stop is to cancel the password question.
        if (!delayConfirmed) {
            delay = 0;
        }
        // Kept in memory only; it reaches root's file through sudo's standard input.
        const QString text = serviceFileText(delay, QDir::homePath(), user, QCoreApplication::applicationFilePath()) + QLatin1Char('\n');
        // Built before the password is asked for, because manualSteps() needs the same list when
        // the user gives none.
        steps = registrationSteps(serviceFilePath, text);

        password = InputDialogs::getText(QStringLiteral("Get Password"),
                                         i18n("To create the service file and enable the service, we need to use sudo. \nYour admin password please:"),
                                         QLineEdit::Password,
                                         QString(),
                                         &confirmed);
    } else {
        steps = removalSteps(serviceFilePath);
        password = InputDialogs::getText(QStringLiteral("Get Password"),
                                         i18n("To delete the service file and stop the service, we need to use sudo. \nYour admin password please:"),
                                         QLineEdit::Password,
                                         QString(),
                                         &confirmed);
    }

    // An empty password that was confirmed is treated like a cancel: sudo is not tried, and the
    // user gets the steps to carry out by hand.
    if (!confirmed || password.isEmpty()) {
        MessageBox::information(messageTitle, noPassword);
        MessageBox::information(messageTitle, manualSteps(steps));
        return;
    }
    // The box follows the file once the steps have ended.
    showState.dismiss();
    // The program goes on while the steps run, so the page may be gone when the result arrives.
    // The result is still told then; only the box needs the page.
    QPointer<OpsManager> self(this);
    runPrivilegedSteps(steps,
                       password,
                       launchAtStart ? i18n("Setting up the start with the system") : i18n("Removing the start with the system"),
                       this,
                       [self, messageTitle, launchAtStart](const PrivilegedResult &result) {
                           if (self) {
                               // Reads the file again instead of going by the outcome: the steps
                               // stop at the first failure, so a failed run may already have done
                               // part of its work.
                               self->ui->launchAtStartup->setChecked(self->checkLaunchAtStartup());
                           }
                           MessageBox::information(messageTitle, privilegedResultText(result, launchAtStart));
                       });
}

// Tests only that the file exists, not whether systemd has the service enabled or running.
bool OpsManager::checkLaunchAtStartup()
{
    return QFileInfo::exists(serviceFilePath);
}

// Asks for the opposite of what the disk says, not for the box's new state. If the file has
// appeared since the box was last refreshed, a click that ticks the box leads to a removal.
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
    // Set from the disk after success and failure alike, so a change that did not work puts the
    // box back.
    ui->startAtLogin->setChecked(AutostartEntry::exists());
}
