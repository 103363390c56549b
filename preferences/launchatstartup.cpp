// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "launchatstartup.h"

#include "externalprograms.h"
#include "installprogressdialog.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace LaunchAtStartup
{
// Runs commands through sudo one after another in a progress window and reports how far they got.
// runPrivilegedSteps() checks the password, starts an askpass server to answer sudo with it, and
// turns the commands into steps for an InstallProgressDialog, which works on after the function
// has returned. The callbacks of the steps and of the whole run share one PrivilegedRun, where the
// result is gathered. privilegedResultText() turns that result into a message for the user.
std::function<QString()> userName = currentUserName;
// A privileged command may wait for the user (a fingerprint reader); the user's Cancel
// is the usual way out, this only ends a wait that nobody will end.
std::chrono::milliseconds stepTimeout = 10min;
QString askpassProgram;
}

QString currentUserName()
{
    // The entry lies in static storage that a later lookup may overwrite, so the name is copied
    // out at once. A user id without an entry gives an empty name.
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

bool passwordRefused(const QString &output)
{
    // Only the English messages are matched: "1 incorrect password attempt" counts as refused, a
    // translated one does not.
    return output.contains(QLatin1String("Sorry, try again")) || output.contains(QLatin1String("incorrect password"))
        || output.contains(QLatin1String("no password was provided")) || output.contains(QLatin1String("a password is required"));
}

namespace
{
// What a run of privileged steps holds until its progress window has gone.
struct PrivilegedRun
{
    ~PrivilegedRun()
    {
        // The server was armed with a view of secret, so it is disarmed before those bytes are
        // wiped.
        askpass.disarm();
        wipe(secret);
    }
    QByteArray secret;
    AskpassServer askpass;
    PrivilegedResult result;
    // Becomes null when the dialog deletes the process, so a late question cannot reach a stale
    // pointer.
    QPointer<QProcess> process;
    bool refused = false;
};
}

// finished may be called before this returns: when the password does not fit, the server cannot
// listen or the very first program is missing. Otherwise it is called when the run ends, and not
// at all if the window is destroyed before that.
void runPrivilegedSteps(const QList<PrivilegedStep> &steps,
                        const QString &password,
                        const QString &title,
                        QWidget *parent,
                        const std::function<void(const PrivilegedResult &)> &finished)
{
    auto state = std::make_shared<PrivilegedRun>();
    PrivilegedResult &result = state->result;
    // The dialog refuses such a password; sudo would cut it at the line end.
    if (!passwordFitsSudo(password)) {
        result.outcome = PrivilegedResult::WrongPassword;
        finished(result);
        return;
    }
    state->secret = password.toUtf8();

    AskpassServer &askpass = state->askpass;
    if (!askpass.listen()) {
        result.outcome = PrivilegedResult::Failed;
        result.command = QStringLiteral("sudo");
        result.output = askpass.errorString();
        finished(result);
        return;
    }
    // Without a helper set, this program's own executable is named as the one sudo starts to ask
    // for the password.
    const QString helper = LaunchAtStartup::askpassProgram.isEmpty() ? QCoreApplication::applicationFilePath() : LaunchAtStartup::askpassProgram;
    const QProcessEnvironment environment = PrivilegedCommands::sudoEnvironment(helper, askpass.socketPath());

    // Asked again, sudo has had the password refused; ended before its helper returns
    // empty-handed, it makes no further try that would count as another failed login.
    PrivilegedRun *run = state.get();
    // The callbacks get a plain pointer: the connection belongs to askpass, a member of the run,
    // and a shared pointer in it would keep the run alive for ever.
    QObject::connect(&askpass, &AskpassServer::askedAgain, &askpass, [run]() {
        run->refused = true;
        // The process id is 0 while nothing runs, and kill() with 0 would signal this program's
        // own process group.
        if (run->process && run->process->processId() > 0) {
            ::kill(pid_t(run->process->processId()), SIGKILL);
        }
    });

    // The password alone first: refused, it has changed nothing. Only the programs of
    // root's own folders run; the run stops before the first that is missing.
    const QList<QStringList> commands = QList<QStringList>{{QStringLiteral("true")}} + [&steps]() {
        QList<QStringList> list;
        for (const PrivilegedStep &step : steps) {
            list.append(step.command);
        }
        return list;
    }();
    QList<InstallStep> sudoSteps;
    qsizetype missing = -1;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const QStringList &command = commands.at(i);
        const QString program = PrivilegedCommands::find(command.constFirst());
        if (program.isEmpty()) {
            missing = i;
            break;
        }
        InstallStep step;
        const QString commandText = command.join(QLatin1Char(' '));
        step.description = i18n("Running with administrator rights: %1", commandText);
        step.program = ExternalPrograms::sudo;
        step.arguments = PrivilegedCommands::sudoArguments(program, command.mid(1));
        // The leading true shifts the list by one: command 2 takes the input of steps.at(1), and
        // true itself gets none.
        step.input = i == 0 ? QByteArray() : steps.at(i - 1).input;
        step.environment = environment;
        step.timeout = LaunchAtStartup::stepTimeout;
        step.starting = [run, commandText](QProcess &process) {
            run->result.command = commandText;
            // Each step starts with a clean flag and a newly armed answer, as sudo is started
            // afresh for each command.
            run->refused = false;
            run->process = &process;
            QPointer<QProcess> watched(&process);
            // The id is handed over as a function because the process has not started yet and has
            // none; it gives 0 once the process object is gone.
            run->askpass.answerOnce(QByteArrayView(run->secret), [watched]() {
                return watched ? watched->processId() : qint64(0);
            });
        };
        step.succeeded = [run](const QProcess &process) {
            run->askpass.disarm();
            // This replaces the dialog's own test of success, so that test is repeated here with
            // the refusal added.
            return !run->refused && process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        };
        sudoSteps.append(step);
    }

    // Holds copies, since the final callback uses it after this function has returned. It must not
    // be called while missing is -1.
    auto failMissing = [commands, missing](PrivilegedResult &result) {
        const QStringList &command = commands.at(missing);
        result.outcome = PrivilegedResult::Failed;
        result.command = command.join(QLatin1Char(' '));
        result.output = i18n("No program %1 that only its owner can change was found in %2.",
                             command.constFirst(),
                             PrivilegedCommands::searchFolders.join(QStringLiteral(", ")));
        result.stepsDone = std::max<qsizetype>(missing - 1, 0);
    };
    // The list starts with true, so it is empty only when missing is 0.
    if (sudoSteps.isEmpty()) {
        failMissing(result);
        finished(result);
        return;
    }

    auto *progress = new InstallProgressDialog(parent);
    progress->setWindowTitle(title);
    // The captured state keeps the run alive for the plain pointers in the steps. If the window is
    // destroyed early, this callback goes with it, and the run's destructor wipes the password.
    // The dialog deletes itself after calling back.
    progress->run(sudoSteps, [state, finished, failMissing, missing, stepCount = steps.size()](const InstallOutcome &outcome) {
        PrivilegedResult &result = state->result;
        state->askpass.disarm();
        result.output = outcome.output.trimmed();
        // The index counts the leading true: ending at command 2 means one of the caller's steps
        // was done, ending at 0 or 1 means none.
        result.stepsDone = std::max<qsizetype>(outcome.step - 1, 0);
        switch (outcome.kind) {
        case InstallOutcome::Done:
            result.outcome = PrivilegedResult::Done;
            result.stepsDone = stepCount;
            // The dialog only knew the commands before the missing one, so its Done becomes a
            // failure here. With missing at 2, stepsDone goes back to 1.
            if (missing >= 0) {
                failMissing(result);
            }
            break;
        case InstallOutcome::Cancelled:
            result.outcome = PrivilegedResult::Cancelled;
            break;
        case InstallOutcome::TimedOut:
            result.outcome = PrivilegedResult::Failed;
            // The limit is in milliseconds: ten minutes are 600000, shown as 600 s.
            result.output += QLatin1Char('\n') + i18n("(no end after %1 s)", QString::number(LaunchAtStartup::stepTimeout.count() / 1000));
            break;
        case InstallOutcome::Failed:
            // Either sign is enough: the flag from a second question, or a refusal found in the
            // step's output.
            result.outcome = state->refused || passwordRefused(result.output) ? PrivilegedResult::WrongPassword : PrivilegedResult::Failed;
            break;
        }
        // The password goes before the result is shown.
        wipe(state->secret);
        finished(result);
    });
}

QString privilegedResultText(const PrivilegedResult &result, bool registering)
{
    switch (result.outcome) {
    case PrivilegedResult::Done:
        return registering ? i18n("Telvane is now started with the system.") : i18n("Telvane is no longer started with the system.");
    case PrivilegedResult::WrongPassword:
        return i18n("The password was not accepted, so nothing was changed.");
    case PrivilegedResult::Cancelled:
        // stepsDone leaves out the password check, so a cancel during it or during the first real
        // command takes the second text.
        return result.stepsDone > 0 ? i18n("Cancelled while this command ran: %1\nThe commands before it have been done.", result.command)
                                    : i18n("Cancelled while this command ran: %1\nNo other command has been done.", result.command);
    case PrivilegedResult::Failed:
        break;
    }
    return i18n("This command did not succeed: %1\n\n%2", result.command, result.output);
}
