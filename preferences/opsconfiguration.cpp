// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "opsconfiguration.h"
#include "installation.h"

#include "externalprograms.h"
#include "gscfolder.h"
#include "installprogressdialog.h"
#include "messagebox.h"
#include "options.h"
#include "themecolours.h"
#include "ui_opsconfiguration.h"

#include <KLocalizedString>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStyle>
#include <QTimer>

namespace
{
const QString messageTitle = QStringLiteral("Message");

void showMessage(const QString &text)
{
    MessageBox::information(messageTitle, text);
}

void setStatusDisplay(QLineEdit *display, bool installed)
{
    display->setText(installed ? i18n("Installed") : i18n("Incomplete"));
    display->setStyleSheet(installed ? QStringLiteral("QLineEdit {background-color: green;}") : QStringLiteral("QLineEdit {background-color: red;}"));
}

// Marks the icon that tells, without colour, that a path field's path is missing.
const QString notFoundMarker = QStringLiteral("pathNotFound");

// Looks for the marker among the field's own actions by object name and adds it only when it is
// not there yet. Later calls return the same action, so a field never collects a second icon
// however often its text changes.
QAction *notFoundIcon(QLineEdit *field)
{
    const auto actions = field->actions();
    for (QAction *action : actions) {
        if (action->objectName() == notFoundMarker) {
            return action;
        }
    }
    // A theme may lack this icon; the style's standard warning icon then takes its place, so the
    // marker does not end up blank.
    auto *action = field->addAction(QIcon::fromTheme(QStringLiteral("dialog-warning"), field->style()->standardIcon(QStyle::SP_MessageBoxWarning)),
                                    QLineEdit::TrailingPosition);
    action->setObjectName(notFoundMarker);
    action->setToolTip(i18n("not found"));
    return action;
}
}

OpsConfiguration::OpsConfiguration()
    : QWidget(nullptr)
    , ui(new Ui::OpsConfiguration)
{
    ui->setupUi(this);
    // The page has no child widgets until setupUi() has made them, so this cannot move into the
    // initialiser list.
    defaultBoxes = DefaultBoxes(this);

    setIndiwebStatusDisplay(Installation::indiWebInstalled());
    // gscInstalled() reads the path field, which does not hold the stored path yet. When the
    // dialog loads it, textChanged brings this display up to date.
    setGSCStatusDisplay(gscInstalled());

    connect(ui->installRequirements, &QPushButton::clicked, this, &OpsConfiguration::slotSetupINDIWeb);
    connect(ui->installGSC, &QPushButton::clicked, this, &OpsConfiguration::slotInstallGSC);
    connect(ui->kcfg_GSCPath, &QLineEdit::textChanged, this, &OpsConfiguration::updateGSCInstallationStatus);
    connect(ui->kcfg_INDIWebVENVPath, &QLineEdit::textChanged, this, &OpsConfiguration::updateIndiwebInstallationStatus);
    for (const DefaultBoxes::Field &field : defaultBoxes.fields()) {
        // One slot serves the fields of all Default boxes; it learns from sender() which of them
        // changed.
        connect(field.field, &QLineEdit::textChanged, this, &OpsConfiguration::slotPathExists);
    }

    // Nothing on this system downloads GSC data.
    ui->gscInstallCancel->hide();
    // Both widgets stay hidden from here on, since no method of this page shows them again.
    ui->downloadProgress->hide();

    const auto boxes = findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        connect(box, &QCheckBox::clicked, this, &OpsConfiguration::updateFromCheckBoxes);
    }

    // The dialog loads the stored values into the page only after this constructor has
    // returned; the Default boxes must be applied to what it loaded.
    QTimer::singleShot(100, this, &OpsConfiguration::updateFromCheckBoxes);
}

OpsConfiguration::~OpsConfiguration()
{
    // Frees only the structure of pointers. The widgets are children of the page and are deleted
    // with it by QWidget.
    delete ui;
}

void OpsConfiguration::setIndiwebStatusDisplay(bool installed)
{
    setStatusDisplay(ui->installationStatusDisplay, installed);
}

void OpsConfiguration::setGSCStatusDisplay(bool installed)
{
    setStatusDisplay(ui->gscStatusDisplay, installed);
}

QString pathStateStyle(bool exists, const QColor &background, const KSharedConfigPtr &colourScheme)
{
    const QColor text = themeTextColour(exists ? KColorScheme::PositiveText : KColorScheme::NegativeText, background, colourScheme);
    return QStringLiteral("QLineEdit {color: %1;}").arg(text.name());
}

void showPathState(QLineEdit *field, bool exists)
{
    // The colour is worked out against the field's Base colour at this moment. A later change of
    // the colour scheme shows only after the next call.
    field->setStyleSheet(pathStateStyle(exists, field->palette().color(QPalette::Base)));
    notFoundIcon(field)->setVisible(!exists);
}

// Relies on sender(), so it works only when a signal of a QLineEdit invokes it. Called directly
// from outside a slot, it finds no sender and returns without doing anything.
void OpsConfiguration::slotPathExists()
{
    auto *field = qobject_cast<QLineEdit *>(sender());
    if (!field) {
        return;
    }
    const QString path = field->text();
    // Empty text counts as missing, so a cleared field gets the negative colour and the warning
    // icon too.
    showPathState(field, !path.isEmpty() && QFileInfo::exists(path));
}

void OpsConfiguration::slotSetupINDIWeb()
{
    // The steps below take both paths from the stored options, not from the fields. With an edit
    // that is not applied yet, the environment would be made with the old Python or in the old
    // folder, so the method stops here and on the next check.
    if (Options::systemPython() != ui->kcfg_SystemPython->text()) {
        showMessage(i18n("Please click apply after changing the System Python Path before installing."));
        return;
    }
    if (Options::iNDIWebVENVPath() != ui->kcfg_INDIWebVENVPath->text()) {
        showMessage(i18n("Please click apply after changing the INDI Web Manager VENV Path before installing."));
        return;
    }
    // Asked before the check for Python: when indiweb is already there, a missing system Python
    // does not matter.
    if (Installation::indiWebInstalled()) {
        showMessage(i18n("INDI Web is already installed in the Selected Virtual Environment."));
        return;
    }
    if (!Installation::pythonInstalled()) {
        showMessage(
            i18n("Your system needs to have Python installed.  Please install python using your system package manager, an official Python Installer, or "
                 "homebrew, and update the System Python Setting above."));
        return;
    }

    // Both steps can take minutes: they run behind a modal progress window, without a time
    // limit, while the event loop goes on. The page may be destroyed meanwhile, and the
    // window with it.
    QPointer<OpsConfiguration> self(this);
    // One copy serves both steps. If the option changes while the first step runs, pip is still
    // started from the environment that this run has created.
    const QString venvPath = Options::iNDIWebVENVPath();
    InstallStep venv;
    venv.description = i18n("Creating the Python virtual environment in %1", venvPath);
    venv.program = Options::systemPython();
    venv.arguments = {QStringLiteral("-m"), QStringLiteral("venv"), venvPath};
    // Judged by what is on the disk, not by the exit code. The next step starts the environment's
    // own pip, so an environment that has Python but no pip counts as failed.
    venv.succeeded = [](const QProcess &) {
        return Installation::venvPythonInstalled() && Installation::pipInstalled();
    };
    InstallStep pip;
    pip.description = i18n("Installing indiweb with pip");
    // The environment's own pip installs into that environment. With a venvPath of /home/me/venv,
    // the command is /home/me/venv/bin/pip install indiweb.
    pip.program = venvPath + QStringLiteral("/bin/pip");
    pip.arguments = {QStringLiteral("install"), QStringLiteral("indiweb")};
    // Creating the folder does not change the field's text, so textChanged stays silent and
    // slotPathExists() does not run. The path is therefore marked as found here.
    pip.starting = [self](QProcess &) {
        if (self) {
            showPathState(self->ui->kcfg_INDIWebVENVPath, true);
        }
    };
    // Whether pip installed it is told by what it left, not by its exit code.
    pip.succeeded = [](const QProcess &) {
        // Accepting any end of pip leads to the Done case below, where indiWebInstalled() decides
        // between the new status and the failure message.
        return true;
    };

    auto *progress = new InstallProgressDialog(this);
    progress->run({venv, pip}, [self](const InstallOutcome &outcome) {
        if (!self) {
            return;
        }
        switch (outcome.kind) {
        case InstallOutcome::Cancelled:
        case InstallOutcome::TimedOut:
            // After a cancel the user knows what happened; only the status is brought up
            // to date.
            self->updateIndiwebInstallationStatus();
            return;
        case InstallOutcome::Failed:
            // On a failure the step's output stays in view behind the messages.
            if (!Installation::venvPythonInstalled()) {
                // Without Python in the folder, the environment itself was not made. The process's
                // error text follows in a message of its own.
                showMessage(i18n("The installation of the Virtual Environment for INDI WebManager has failed.  Here is the error information: "));
                MessageBox::warning(messageTitle, outcome.errorString);
                return;
            }
            // Python is there, so the folder exists even though the step failed; the field is
            // marked by hand because its text did not change. What remains to report is pip.
            showPathState(self->ui->kcfg_INDIWebVENVPath, true);
            showMessage(i18n("Cannot find pip in your INDIWeb Manager VENV Directory. Please install pip, or put a symlink to pip in there."));
            return;
        case InstallOutcome::Done:
            if (Installation::indiWebInstalled()) {
                self->updateIndiwebInstallationStatus();
            } else {
                // The steps ran to their end, yet indiweb is not in place. The status display is
                // left as it was.
                showMessage(i18n("indiweb install failure"));
            }
            return;
        }
    });
}

// Judges the path in the field, not the stored one, so the status follows each edit before Apply
// is clicked.
bool OpsConfiguration::gscInstalled()
{
    return isGSCDataFolder(ui->kcfg_GSCPath->text());
}

void OpsConfiguration::updateIndiwebInstallationStatus()
{
    setIndiwebStatusDisplay(Installation::indiWebInstalled());
}

void OpsConfiguration::updateGSCInstallationStatus()
{
    setGSCStatusDisplay(gscInstalled());
}

void OpsConfiguration::slotGSCInstallerFinished()
{
    ui->downloadProgress->setEnabled(false);
    ui->downloadProgress->setValue(0);
    ui->downloadProgress->hide();

    const QString path = ui->kcfg_GSCPath->text();
    const QString archiveFolder = gscArchiveFolder(path);
    // Makes the field name the data folder itself: /data becomes /data/gsc, while /data/gsc stays
    // as it is. The archive's folder was worked out above from the path as it was before this
    // change.
    if (!path.endsWith(QLatin1String("gsc"))) {
        ui->kcfg_GSCPath->setText(path + QStringLiteral("/gsc"));
    }
    const QString archive = archiveFolder + QStringLiteral("/gsc.zip");
    if (QFileInfo::exists(archive)) {
        QFile::remove(archive);
    }
    // When the path already ended in gsc, no textChanged was sent, so the status has to be
    // refreshed here for the newly extracted files.
    setGSCStatusDisplay(gscInstalled());
}

void OpsConfiguration::slotInstallGSC()
{
    showMessage(i18n("On Linux/FreeBSD, please install from the Terminal."));
}

void OpsConfiguration::slotExtractGSC()
{
    const QString folder = gscExtractionFolder(ui->kcfg_GSCPath->text());

    // The extraction runs on its own; the process object goes once it has ended.
    auto *process = new QProcess;
    // The process has no parent and can outlive the page. This connection ends with the page,
    // while the next one, whose receiver is the process, still frees it.
    connect(process, &QProcess::finished, this, &OpsConfiguration::slotGSCInstallerFinished);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // QProcess sends no finished signal when the program could not be started, so that case needs
    // its own deletion. After other errors, such as a crash, finished still arrives and frees the
    // object.
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
        }
    });
    process->setWorkingDirectory(folder);
    process->start(ExternalPrograms::unzip, {QStringLiteral("-ao"), QStringLiteral("gsc.zip")}, QIODevice::ReadWrite);
}

// Runs once after the dialog has loaded its values and then on a click of any check box on the
// page. It applies all Default boxes again, not only the clicked one.
void OpsConfiguration::updateFromCheckBoxes()
{
    defaultBoxes.apply();
}
