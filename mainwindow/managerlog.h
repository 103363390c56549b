// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// How many paragraphs the log view keeps; the log file keeps everything.
inline constexpr int maximumLogViewParagraphs = 20000;

// A log entry made by the program: "yyyy-MM-ddThh:mm:ss:  " and the text, trimmed.
QString stampedLogEntry(const QDateTime &time, const QString &text);

// A log entry made from the web manager's output: trimmed bytes decoded as UTF-8.
QString processOutputLogEntry(const QByteArray &output);

// Appends the entry and a line end to the file, creating it when missing.
// Returns false when the file cannot be opened; the entry is then lost.
bool appendToLogFile(const QString &path, const QString &entry);
