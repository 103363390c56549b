// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What several tests read from the window or write to the disk, written once.
#include "mainwindowtestaccess.h"
#include "messagebox.h"

#include <KConfigDialog>

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace TestHelpers
{
// The log view's whole text.
inline QString logText(MainWindow &window)
{
    return MainWindowTestAccess::ui(window)->webManagerLog->toPlainText();
}

// The log view, one entry per line.
inline QStringList logLines(MainWindow &window)
{
    return logText(window).split(QLatin1Char('\n'));
}

// The log's entries without the time stamps of the program's own; none for an empty log.
inline QStringList logTexts(MainWindow &window)
{
    if (logText(window).isEmpty()) {
        return {};
    }
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d:( {2}|$)"));
    QStringList texts = logLines(window);
    for (QString &text : texts) {
        text.remove(stamp);
    }
    return texts;
}

// The texts of a combo box's items, top to bottom.
inline QStringList comboItems(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts.append(box->itemText(i));
    }
    return texts;
}

// The texts of a list's items, top to bottom.
inline QStringList listItems(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts.append(list->item(row)->text());
    }
    return texts;
}

// The texts of the message boxes asked for, in order.
inline QStringList messageTexts(const QList<MessageRequest> &messages)
{
    QStringList texts;
    for (const MessageRequest &request : messages) {
        texts.append(request.text);
    }
    return texts;
}

// Opens the preferences and returns the dialog that this call created, or nullptr.
inline KConfigDialog *openPreferences(MainWindow &window)
{
    const QList<KConfigDialog *> before = window.findChildren<KConfigDialog *>();
    MainWindowTestAccess::showPreferences(window);
    const auto after = window.findChildren<KConfigDialog *>();
    for (KConfigDialog *dialog : after) {
        if (!before.contains(dialog)) {
            return dialog;
        }
    }
    return nullptr;
}

// Writes a file with the given contents, executable if asked; false if it cannot.
inline bool makeFile(const QString &path, const QByteArray &contents = {}, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        return false;
    }
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}
}
