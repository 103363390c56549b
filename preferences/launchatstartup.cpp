// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "launchatstartup.h"

#include "externalprograms.h"
#include "installprogressdialog.h"

#include <KLocalizedString>

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace LaunchAtStartup
{
std::function<QString()> userName = currentUserName;
// A privileged command may wait for the user (a fingerprint reader); the user's Cancel
// is the usual way out, this only ends a wait that nobody will end.
std::chrono::milliseconds stepTimeout = 10min;
}

namespace
{
void zero(void *data, qsizetype size)
{
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile auto *bytes = static_cast<volatile char *>(data);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

// Ends the here-document of the manual steps; no line of a unit file reads so.
const QString hereDocumentEnd = QStringLiteral("TELVANE_UNIT_END");

QString shellQuoted(const QString &text)
{
    static const QString safe = QStringLiteral("/._-:%+=@");
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !safe.contains(c)) {
            QString quoted = text;
            quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            return QLatin1Char('\'') + quoted + QLatin1Char('\'');
        }
    }
    return text;
}
}

QString systemdQuoted(const QString &value, bool commandLine)
{
    QString quoted;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '%':
            quoted += QStringLiteral("%%");
            break;
        case '$':
            quoted += commandLine ? QStringLiteral("$$") : QStringLiteral("$");
            break;
        default:
            quoted += c;
        }
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath)
{
    const QLatin1Char lineFeed('\n');
    QString escapedUser = user;
    escapedUser.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString text;
    text += QStringLiteral("[Unit]") + lineFeed;
    text += QStringLiteral("Description=Telvane") + lineFeed;
    text += QStringLiteral("After=multi-user.target") + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Service]") + lineFeed;
    text += QStringLiteral("ExecStartPre=/bin/sleep ") + QString::number(delay) + lineFeed;
    text += QStringLiteral("Environment=\"DISPLAY=:0\"") + lineFeed;
    text += QStringLiteral("Environment=") + systemdQuoted(QStringLiteral("XAUTHORITY=") + homePath + QStringLiteral("/.Xauthority"), false) + lineFeed;
    text += QStringLiteral("Type=idle") + lineFeed;
    text += QStringLiteral("User=") + escapedUser + lineFeed;
    text += QStringLiteral("ExecStart=") + systemdQuoted(executablePath, true) + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Install]") + lineFeed;
    text += QStringLiteral("WantedBy=multi-user.target") + lineFeed;
    return text;
}

QString currentUserName()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QStringList sudoArguments(const QStringList &command)
{
    return QStringList{QStringLiteral("-k"), QStringLiteral("-S"), QStringLiteral("-p"), QString()} + command;
}

QStringList nonInteractiveSudoArguments(const QStringList &command)
{
    return QStringList{QStringLiteral("-k"), QStringLiteral("-n")} + command;
}

QList<PrivilegedStep> registrationSteps(const QString &serviceFilePath, const QString &unitText)
{
    // tee creates the file as root; the mode is set all the same, whatever umask it met.
    return {
        {{QStringLiteral("tee"), serviceFilePath}, unitText.toUtf8()},
        {{QStringLiteral("chmod"), QStringLiteral("644"), serviceFilePath}, {}},
        {{QStringLiteral("chown"), QStringLiteral("root:root"), serviceFilePath}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("enable"), QStringLiteral("telvane.service")}, {}},
    };
}

QList<PrivilegedStep> removalSteps(const QString &serviceFilePath)
{
    return {
        {{QStringLiteral("rm"), serviceFilePath}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}, {}},
    };
}

QString manualSteps(const QList<PrivilegedStep> &steps)
{
    QString text;
    for (const PrivilegedStep &step : steps) {
        QStringList words{QStringLiteral("sudo")};
        for (const QString &word : step.command) {
            words << shellQuoted(word);
        }
        text += words.join(QLatin1Char(' '));
        if (step.input.isEmpty()) {
            text += QLatin1Char('\n');
            continue;
        }
        // Quoted, so that the shell changes nothing in what is pasted.
        QString input = QString::fromUtf8(step.input);
        if (!input.endsWith(QLatin1Char('\n'))) {
            input += QLatin1Char('\n');
        }
        text += QStringLiteral(" > /dev/null << '") + hereDocumentEnd + QStringLiteral("'\n") + input + hereDocumentEnd + QLatin1Char('\n');
    }
    return text;
}

bool passwordRefused(const QString &output)
{
    return output.contains(QLatin1String("Sorry, try again")) || output.contains(QLatin1String("incorrect password"))
        || output.contains(QLatin1String("no password was provided")) || output.contains(QLatin1String("a password is required"));
}

PrivilegedResult runPrivilegedSteps(const QList<PrivilegedStep> &steps, const QString &password, const QString &title, QWidget *parent)
{
    QByteArray secret = password.toUtf8();
    QPointer<InstallProgressDialog> progress = new InstallProgressDialog(parent);
    progress->setWindowTitle(title);
    PrivilegedResult result;

    // sudo's messages in one language, so that a refused password can be recognised.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));

    // Runs sudo with arguments, command being what they run; false when it did not
    // succeed, with result telling why. interrupted: cancelled, or no end in time.
    bool interrupted = false;
    auto run = [&](const QStringList &command, const QStringList &arguments, const QByteArray &input) {
        result.command = command.join(QLatin1Char(' '));
        const qsizetype outputBefore = progress->output().size();
        QProcess process;
        process.setProcessEnvironment(environment);
        bool timedOut = false;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, progress, [&timedOut, &progress]() {
            timedOut = true;
            static_cast<QDialog *>(progress.data())->reject();
        });
        timeout.start(LaunchAtStartup::stepTimeout);
        const bool ended = progress->runStep(process, i18n("Running with administrator rights: %1", result.command), ExternalPrograms::sudo, arguments, input);
        timeout.stop();

        result.output = progress ? progress->output().mid(outputBefore).trimmed() : QString();
        interrupted = !ended || timedOut;
        if (!ended && !timedOut) {
            result.outcome = PrivilegedResult::Cancelled;
            return false;
        }
        if (timedOut) {
            result.outcome = PrivilegedResult::Failed;
            result.output += QLatin1Char('\n') + i18n("(no end after %1 s)", QString::number(LaunchAtStartup::stepTimeout.count() / 1000));
            return false;
        }
        if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            result.outcome = passwordRefused(result.output) ? PrivilegedResult::WrongPassword : PrivilegedResult::Failed;
            return false;
        }
        result.outcome = PrivilegedResult::Done;
        return true;
    };

    // Whether sudo asks at all: under a NOPASSWD rule it does not, even with -k, and a
    // password line sent first would reach the command (tee would write it into the
    // unit). Left unseen: a rule that spares the password for some commands only,
    // such as tee alone, as this probe asks for true; then the password goes into the
    // unit. The other way round, the steps are run with -n too, so that a step that
    // does want a password fails at once instead of taking the unit's lines for tries.
    const QStringList check{QStringLiteral("true")};
    const bool asks = !run(check, nonInteractiveSudoArguments(check), {});
    if (interrupted) {
        wipe(secret);
        delete progress;
        return result;
    }
    // The password alone, in a step of its own: refused, sudo reads the next lines as
    // further tries, so with nothing after it one try is all, and no unit line ever
    // becomes a password.
    bool going = true;
    if (asks) {
        QByteArray input(secret.size() + 1, '\n');
        std::copy(secret.cbegin(), secret.cend(), input.begin());
        going = run(check, sudoArguments(check), input);
        wipe(input);
    }

    for (qsizetype i = 0; going && i < steps.size(); ++i) {
        const PrivilegedStep &step = steps.at(i);
        // One allocation that is never grown, so no copy of the password is left
        // behind by a reallocation.
        const qsizetype secretSize = asks ? secret.size() + 1 : 0;
        QByteArray input(secretSize + step.input.size(), '\n');
        if (asks) {
            std::copy(secret.cbegin(), secret.cend(), input.begin());
        }
        std::copy(step.input.cbegin(), step.input.cend(), input.begin() + secretSize);
        const QStringList arguments = sudoArguments(step.command);
        going = run(step.command, asks ? arguments : QStringList{QStringLiteral("-n")} + arguments, input);
        wipe(input);
        result.stepsDone = going ? i + 1 : i;
    }
    wipe(secret);
    delete progress;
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

void wipe(QString &text)
{
    if (!text.isEmpty()) {
        zero(text.data(), text.size() * qsizetype(sizeof(QChar)));
    }
    text.clear();
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        zero(bytes.data(), bytes.size());
    }
    bytes.clear();
}
