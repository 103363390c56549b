// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "statusreaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{
// A label is one entry of the list, whatever line breaks it holds.
QString oneLine(QString label)
{
    // "\r\n" comes first among the alternatives, so that the pair becomes one blank and not two.
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\r\\n\\x{0085}\\x{2028}\\x{2029}]"));
    return label.replace(lineBreaks, QStringLiteral(" "));
}
}

bool readServerStatus(const QJsonDocument &document, QString &activeProfile)
{
    const QJsonArray answer = document.array();
    if (answer.isEmpty()) {
        return false;
    }
    const QJsonObject status = answer.first().toObject();
    // Compares text: a JSON true is not a string, reads as empty and so counts as not running.
    if (status.value(QLatin1String("status")).toString() != QLatin1String("True")) {
        return false;
    }
    activeProfile = status.value(QLatin1String("active_profile")).toString();
    return true;
}

QStringList readProfiles(const QJsonDocument &document)
{
    QStringList names;
    const QJsonArray answer = document.array();
    for (const QJsonValue &profile : answer) {
        // An element without a name still adds an empty entry, which keeps the indexes in step
        // with readProfilePorts().
        names.append(profile.toObject().value(QLatin1String("name")).toString());
    }
    return names;
}

QString readProfilePort(const QJsonDocument &document, const QString &profileName)
{
    const QJsonArray answer = document.array();
    for (const QJsonValue &value : answer) {
        const QJsonObject profile = value.toObject();
        if (profile.value(QLatin1String("name")).toString() == profileName) {
            // toInt() converts numbers only: 7624 gives "7624", while the text "7624" or the
            // number 7624.5 gives "0".
            return QString::number(profile.value(QLatin1String("port")).toInt(0));
        }
    }
    return {};
}

QStringList readProfilePorts(const QJsonDocument &document)
{
    QStringList ports;
    const QJsonArray answer = document.array();
    for (const QJsonValue &profile : answer) {
        ports.append(QString::number(profile.toObject().value(QLatin1String("port")).toInt(0)));
    }
    return ports;
}

bool readRunningDrivers(const QJsonDocument &document, QString &drivers)
{
    const QJsonArray answer = document.array();
    if (answer.isEmpty()) {
        return false;
    }
    QStringList labels;
    for (const QJsonValue &value : answer) {
        const QJsonObject driver = value.toObject();
        QString label = driver.value(QLatin1String("label")).toString();
        if (label.isEmpty()) {
            label = driver.value(QLatin1String("name")).toString();
        }
        // Without oneLine(), a label with a line break would become two lines and shift the labels
        // after it in readListedDrivers().
        labels.append(oneLine(label));
    }
    drivers = labels.join(QLatin1Char('\n'));
    return true;
}

QList<ListedDriver> readListedDrivers(const QJsonDocument &document)
{
    QString labels;
    if (!readRunningDrivers(document, labels)) {
        return {};
    }
    QList<ListedDriver> drivers;
    // The split undoes the join in readRunningDrivers(). It keeps empty parts, so a driver with
    // neither label nor name still holds its place.
    const QStringList label = labels.split(QLatin1Char('\n'));
    const QJsonArray answer = document.array();
    // Line i belongs to element i: labels "A\nB" give "A" the binary of the first element and "B"
    // that of the second. The double bound keeps at() within both lists.
    for (qsizetype i = 0; i < answer.size() && i < label.size(); ++i) {
        drivers.append({label.at(i), answer.at(i).toObject().value(QLatin1String("binary")).toString()});
    }
    return drivers;
}
