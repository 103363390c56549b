/*
 * Gives a null string for every key it is asked about.
 */
#include "defaultpaths.h"

QString getDefaultPath(const QString&)
{
    return {};
}
