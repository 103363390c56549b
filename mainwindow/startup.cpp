// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "startup.h"

bool isSuperuserName(const QString &user)
{
    return user == QLatin1String("root");
}
