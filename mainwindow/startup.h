#pragma once

#include <QString>

// Whether the USER name is the superuser's: exactly "root", nothing else.
bool isSuperuserName(const QString &user);
