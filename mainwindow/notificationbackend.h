// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "notifications.h"

#include <QtPlugin>

// What the desktop notifications are sent through. It lives in a plugin of its own,
// loaded with the first notification: the notification library brings the sound
// libraries with it, and most nights never need them.
class NotificationBackend
{
public:
    virtual ~NotificationBackend() = default;
    virtual void send(const Notifications::Event &event) = 0;
};

// Raised whenever Notifications::Event changes, so that an older plugin is not loaded.
#define NotificationBackend_iid "org.telvane.Telvane.NotificationBackend/2"
Q_DECLARE_INTERFACE(NotificationBackend, NotificationBackend_iid)
