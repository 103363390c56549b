// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Desktop notifications for what stops on its own during an unattended night. The
// callers decide what was unexpected: a stop the user asked for sends nothing, so
// none of these is called from the stop buttons, the close question or a restart.
namespace Notifications
{
struct Event
{
    // The event's name in telvane.notifyrc.
    QString id;
    QString title;
    QString text;
    // A button on the notification, when there is one.
    QString actionLabel;
    std::function<void()> action;
    // The notification this event sent last goes away first: it would only repeat
    // older news, which the log keeps.
    bool replacesPrevious = false;
    // Stays until the user closes it; the others go after the desktop's time-out.
    bool persistent = false;
    // A click on the popup itself.
    std::function<void()> defaultAction;
};

using Sender = std::function<void(const Event &)>;

// The INDI server was found stopped by a poll although nobody stopped it.
void notifyServerStopped(const QString &profile);
// The web manager's process ended without being asked to; reason from managerEndReason().
// The last lines of its output are shown, and a button calls showLog.
void notifyManagerEnded(const QString &reason, const QStringList &lastLines, const std::function<void()> &showLog = {});
// The web manager's process runs but its status has not answered for a while.
void notifyManagerNotAnswering();
// A driver of the running INDI server stopped although nobody stopped it.
void notifyDriverStopped(const QString &driver);
// A driver of the running INDI server was restarted this often within ten minutes.
void notifyDriverRestarting(const QString &driver, int restarts);

// What a click on any of the popups does: shows the window. showLog of
// notifyManagerEnded, when given, takes its place there.
void setShowWindow(std::function<void()> showWindow);

// "exit code 1" or "signal 9", as QProcess reports the end.
QString managerEndReason(QProcess::ExitStatus status, int exitCode);

// Replaces the desktop for tests; an empty sender restores the desktop's notifications.
void setSender(Sender sender);
}
