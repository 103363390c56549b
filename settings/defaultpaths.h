#pragma once

#include <QString>

// The per-system default of a path, host or port setting, by its key.
QString getDefaultPath(const QString& key);
