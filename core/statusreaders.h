// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "driverhealth.h"

#include <QList>
#include <QString>
#include <QStringList>

class QJsonDocument;

// Readers of the web manager's answers. They read leniently: a document whose top
// level is not an array reads as an empty array, an element that is not an object
// as an empty object, and a text field that is missing or of another type as an
// empty text.

// The answer to "/api/server/status": whether the INDI server runs ("status" exactly
// "True"). Only when it does is activeProfile set, to "active_profile".
bool readServerStatus(const QJsonDocument &document, QString &activeProfile);

// The answer to "/api/profiles": the profile names in order.
QStringList readProfiles(const QJsonDocument &document);

// The answer to "/api/profiles": the port of the first profile named exactly
// profileName, in decimal (0 when missing or not a whole number), or an empty text
// when there is no such profile.
QString readProfilePort(const QJsonDocument &document, const QString &profileName);

// The answer to "/api/profiles": the port of each profile, in the order of
// readProfiles(), read as readProfilePort() reads it.
QStringList readProfilePorts(const QJsonDocument &document);

// The answer to "/api/server/drivers": the label of each running driver (its name
// when the label is empty), one per line; a line break within a label becomes a blank. Returns false and leaves drivers alone when
// no driver is listed.
bool readRunningDrivers(const QJsonDocument &document, QString &drivers);

// The answer to "/api/server/drivers": each driver's label, as readRunningDrivers()
// gives it, with the program it runs ("binary").
QList<ListedDriver> readListedDrivers(const QJsonDocument &document);
