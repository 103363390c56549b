// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "notifications.h"

#include <KLocalizedString>
#include <KNotification>

namespace
{
Notifications::Sender &customSender()
{
    static Notifications::Sender sender;
    return sender;
}

void send(const Notifications::Event &event)
{
    if (customSender()) {
        customSender()(event);
        return;
    }
    KNotification::event(event.id, event.title, event.text, QStringLiteral("org.telvane.Telvane"), KNotification::Persistent);
}
}

namespace Notifications
{
void notifyServerStopped(const QString &profile)
{
    send({QStringLiteral("serverStopped"),
          i18n("INDI server stopped"),
          profile.isEmpty() ? i18n("The INDI server stopped although nobody asked it to.")
                            : i18n("The INDI server of the profile \"%1\" stopped although nobody asked it to.", profile)});
}

void notifyManagerEnded(const QString &reason, const QString &lastLine)
{
    const QString line = lastLine.trimmed();
    send({QStringLiteral("managerEnded"),
          i18n("INDI Web Manager ended unexpectedly"),
          line.isEmpty() ? i18n("It ended with %1.", reason) : i18n("It ended with %1. Its last output line was:\n%2", reason, line)});
}

void notifyManagerNotAnswering()
{
    send({QStringLiteral("managerNotAnswering"),
          i18n("INDI Web Manager not answering"),
          i18n("The INDI Web Manager is running but has not answered the status requests for a while.")});
}

QString managerEndReason(QProcess::ExitStatus status, int exitCode)
{
    return status == QProcess::CrashExit ? i18n("signal %1", exitCode) : i18n("exit code %1", exitCode);
}

void setSender(Sender sender)
{
    customSender() = std::move(sender);
}
}
