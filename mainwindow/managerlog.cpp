// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "managerlog.h"

#include <QFile>
#include <QTextStream>

QString stampedLogEntry(const QDateTime &time, const QString &text)
{
    return QString(time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss:  ")) + text).trimmed();
}

QString processOutputLogEntry(const QByteArray &output)
{
    return QString::fromUtf8(output.trimmed());
}

bool appendToLogFile(const QString &path, const QString &entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return false;
    }
    QTextStream stream(&file);
    stream << entry << '\n';
    stream.flush();
    return true;
}
