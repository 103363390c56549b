// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// Every input dialog of the program goes through InputDialogs, so that a test can
// see what would be asked and type the answer instead of a user.
struct InputRequest
{
    enum Kind {
        Integer,
        Text,
    };
    Kind kind = Text;
    QString title;
    QString label;
    // Integer dialogs.
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    // Text dialogs.
    QString text;
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
};

struct InputAnswer
{
    // False when the dialog was cancelled or closed.
    bool accepted = false;
    int value = 0;
    QString text;
};

namespace InputDialogs
{
using Answerer = std::function<InputAnswer(const InputRequest &)>;

// A modal integer dialog without a parent; *ok tells whether the user confirmed.
int getInt(const QString &title, const QString &label, int value, int minimum, int maximum, int step, bool *ok);

// A modal text dialog without a parent; *ok tells whether the user confirmed. A
// masked text is a password for sudo: one with a line break, a carriage return or a
// NUL is refused with a message and asked for again.
QString getText(const QString &title, const QString &label, QLineEdit::EchoMode echoMode, const QString &text, bool *ok);

// Replaces the user for tests; an empty answerer restores the real dialogs.
void setAnswerer(Answerer answerer);
}
