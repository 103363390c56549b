// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "launchatstartup.h"

#include "externalprograms.h"
#include "installprogressdialog.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace LaunchAtStartup
{
std::function<QString()> userName = currentUserName;
// A privileged command may wait for the user (a fingerprint reader); the user's Cancel
// is the usual way out, this only ends a wait that nobody will end.
std::chrono::milliseconds stepTimeout = 10min;
QString askpassProgram;
}

QString currentUserName()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

bool passwordRefused(const QString &output)
{
    return output.contains(QLatin1String("Sorry, try again")) || output.contains(QLatin1String("incorrect password"))
        || output.contains(QLatin1String("no password was provided")) || output.contains(QLatin1String("a password is required"));
}

PrivilegedResult runPrivilegedSteps(const QList<PrivilegedStep> &steps, const QString &password, const QString &title, QWidget *parent)
{
    PrivilegedResult result;
    // The dialog refuses such a password; sudo would cut it at the line end.
    if (!passwordFitsSudo(password)) {
        result.outcome = PrivilegedResult::WrongPassword;
        return result;
    }
    QByteArray secret = password.toUtf8();
    const auto forgetSecret = qScopeGuard([&secret] {
        wipe(secret);
    });

    AskpassServer askpass;
    if (!askpass.listen()) {
        result.outcome = PrivilegedResult::Failed;
        result.command = QStringLiteral("sudo");
        result.output = askpass.errorString();
        return result;
    }
    const QString helper = LaunchAtStartup::askpassProgram.isEmpty() ? QCoreApplication::applicationFilePath() : LaunchAtStartup::askpassProgram;
    const QProcessEnvironment environment = PrivilegedCommands::sudoEnvironment(helper, askpass.socketPath());

    QPointer<InstallProgressDialog> progress = new InstallProgressDialog(parent);
    progress->setWindowTitle(title);
    const auto closeProgress = qScopeGuard([&progress] {
        delete progress;
    });

    // Runs one command through sudo; false when it did not succeed, with result
    // telling why.
    auto run = [&](const QStringList &command, const QByteArray &input) {
        result.command = command.join(QLatin1Char(' '));
        const QString program = PrivilegedCommands::find(command.constFirst());
        if (program.isEmpty()) {
            result.outcome = PrivilegedResult::Failed;
            result.output = i18n("No program %1 that only its owner can change was found in %2.",
                                 command.constFirst(),
                                 PrivilegedCommands::searchFolders.join(QStringLiteral(", ")));
            return false;
        }
        const qsizetype outputBefore = progress->output().size();
        QProcess process;
        process.setProcessEnvironment(environment);

        // Asked again, sudo has had the password refused; ended before its helper
        // returns empty-handed, it makes no further try that would count as
        // another failed login.
        bool refused = false;
        askpass.answerOnce(QByteArrayView(secret), [&process]() {
            return process.processId();
        });
        const QMetaObject::Connection askedAgain = QObject::connect(&askpass, &AskpassServer::askedAgain, &askpass, [&process, &refused]() {
            refused = true;
            if (process.processId() > 0) {
                ::kill(pid_t(process.processId()), SIGKILL);
            }
        });

        bool timedOut = false;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, progress, [&timedOut, &progress]() {
            timedOut = true;
            static_cast<QDialog *>(progress.data())->reject();
        });
        timeout.start(LaunchAtStartup::stepTimeout);
        const bool ended = progress->runStep(process,
                                             i18n("Running with administrator rights: %1", result.command),
                                             ExternalPrograms::sudo,
                                             PrivilegedCommands::sudoArguments(program, command.mid(1)),
                                             input);
        timeout.stop();
        QObject::disconnect(askedAgain);
        askpass.disarm();

        result.output = progress ? progress->output().mid(outputBefore).trimmed() : QString();
        if (!ended && !timedOut) {
            result.outcome = PrivilegedResult::Cancelled;
            return false;
        }
        if (timedOut) {
            result.outcome = PrivilegedResult::Failed;
            result.output += QLatin1Char('\n') + i18n("(no end after %1 s)", QString::number(LaunchAtStartup::stepTimeout.count() / 1000));
            return false;
        }
        if (refused || process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            result.outcome = refused || passwordRefused(result.output) ? PrivilegedResult::WrongPassword : PrivilegedResult::Failed;
            return false;
        }
        result.outcome = PrivilegedResult::Done;
        return true;
    };

    // The password alone first: refused, it has changed nothing.
    bool going = run({QStringLiteral("true")}, {});
    for (qsizetype i = 0; going && i < steps.size(); ++i) {
        going = run(steps.at(i).command, steps.at(i).input);
        result.stepsDone = going ? i + 1 : i;
    }
    return result;
}

QString privilegedResultText(const PrivilegedResult &result, bool registering)
{
    switch (result.outcome) {
    case PrivilegedResult::Done:
        return registering ? i18n("Telvane is now started with the system.") : i18n("Telvane is no longer started with the system.");
    case PrivilegedResult::WrongPassword:
        return i18n("The password was not accepted, so nothing was changed.");
    case PrivilegedResult::Cancelled:
        return result.stepsDone > 0 ? i18n("Cancelled while this command ran: %1\nThe commands before it have been done.", result.command)
                                    : i18n("Cancelled while this command ran: %1\nNo other command has been done.", result.command);
    case PrivilegedResult::Failed:
        break;
    }
    return i18n("This command did not succeed: %1\n\n%2", result.command, result.output);
}
