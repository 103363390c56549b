#include "startup.h"

bool isSuperuserName(const QString &user)
{
    return user == QLatin1String("root");
}
