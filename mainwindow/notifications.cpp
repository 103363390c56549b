// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "notifications.h"

#include "notificationbackend.h"
#include "notificationbody.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QPluginLoader>

#include <algorithm>

namespace
{
Notifications::Sender &customSender()
{
    static Notifications::Sender sender;
    return sender;
}

std::function<void()> &showWindow()
{
    static std::function<void()> callback;
    return callback;
}

// Looked for beside the program (where the build puts it), then where it is installed,
// then in Qt's plugin folders. The first one found is the one: another build's plugin
// may not fit this program.
NotificationBackend *loadBackend()
{
    const QString name = QStringLiteral("telvane_knotifications");
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        programFolder + QStringLiteral("/telvane_plugins/") + name,
        programFolder + QStringLiteral("/" TELVANE_PLUGINS_FROM_PROGRAM "/") + name,
        QStringLiteral("telvane_plugins/") + name,
    };
    for (const QString &candidate : candidates) {
        QPluginLoader loader(candidate);
        // The loader names the file it found, and none when it found nothing.
        if (loader.fileName().isEmpty()) {
            continue;
        }
        if (auto *backend = qobject_cast<NotificationBackend *>(loader.instance())) {
            return backend;
        }
        const QString problem = loader.isLoaded() ? QStringLiteral("not a notification plugin of this version") : loader.errorString();
        qWarning("Telvane sends no desktop notifications: %s: %s", qPrintable(loader.fileName()), qPrintable(problem));
        return nullptr;
    }
    qWarning("Telvane sends no desktop notifications: its plugin %s was not found", qPrintable(name));
    return nullptr;
}

void send(Notifications::Event event)
{
    // However long a name or an output line, the popup stays a popup.
    event.text = NotificationBody::bounded(event.text);
    if (!event.defaultAction) {
        event.defaultAction = showWindow();
    }
    if (customSender()) {
        customSender()(event);
        return;
    }
    // Loaded once, with the first notification; kept until the program ends.
    static NotificationBackend *const backend = loadBackend();
    if (backend) {
        backend->send(event);
    }
}
}

namespace Notifications
{
void notifyServerStopped(const QString &profile)
{
    send({QStringLiteral("serverStopped"),
          i18n("INDI server stopped"),
          profile.isEmpty() ? i18n("The INDI server stopped although nobody asked it to.")
                            : i18n("The INDI server of the profile \"%1\" stopped although nobody asked it to.", profile.toHtmlEscaped()),
          QString(),
          {},
          false,
          false,
          {}});
}

void notifyManagerEnded(const QString &reason, const QStringList &lastLines, const std::function<void()> &showLog)
{
    // A popup has room for a few lines; the log keeps them all.
    constexpr int shownLines = 3;
    QStringList lines;
    for (const QString &line : lastLines) {
        // The body is read as markup: "<module>" of a traceback would vanish.
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed().toHtmlEscaped());
        }
    }
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - shownLines));
    QString text;
    if (lines.isEmpty()) {
        text = i18n("It ended with %1.", reason);
    } else if (lines.size() == 1) {
        text = i18n("It ended with %1. Its last output line was:\n%2", reason, lines.first());
    } else {
        text = i18n("It ended with %1. Its last output was:\n%2", reason, lines.join(QLatin1Char('\n')));
    }
    // Each end is news, the latest most of all; a restarted web manager that keeps
    // failing would otherwise leave a stack of them.
    // It stays until read: the night's observing may have ended with it.
    send({QStringLiteral("managerEnded"),
          i18n("INDI Web Manager ended unexpectedly"),
          text,
          showLog ? i18n("Show Log") : QString(),
          showLog,
          true,
          true,
          showLog});
}

void notifyManagerNotAnswering()
{
    send({QStringLiteral("managerNotAnswering"),
          i18n("INDI Web Manager not answering"),
          i18n("The INDI Web Manager is running but has not answered the status requests for a while."),
          QString(),
          {},
          false,
          false,
          {}});
}

void notifyDriverStopped(const QString &driver)
{
    // The night's images from that device end with it: it stays until read.
    send({QStringLiteral("driverStopped"),
          i18n("INDI driver stopped"),
          i18n("The INDI driver \"%1\" stopped although nobody asked it to.", driver.toHtmlEscaped()),
          QString(),
          {},
          false,
          true,
          {}});
}

void notifyDriverRestarting(const QString &driver, int restarts)
{
    // Its images of the last minutes may be lost: it stays until read, as a stop does.
    send({QStringLiteral("driverStopped"),
          i18n("INDI driver keeps restarting"),
          i18n("The INDI driver \"%1\" stopped and was restarted %2 times within ten minutes.", driver.toHtmlEscaped(), QString::number(restarts)),
          QString(),
          {},
          false,
          true,
          {}});
}

QString managerEndReason(QProcess::ExitStatus status, int exitCode)
{
    return status == QProcess::CrashExit ? i18n("signal %1", exitCode) : i18n("exit code %1", exitCode);
}

void setShowWindow(std::function<void()> callback)
{
    showWindow() = std::move(callback);
}

void setSender(Sender sender)
{
    customSender() = std::move(sender);
}
}
