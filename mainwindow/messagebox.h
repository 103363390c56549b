// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <functional>

// Every message box of the program goes through MessageBox::show, so that a test
// can see what would be asked and give the answer instead of a user.
struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Buttons of the program's own, added in this order after the standard ones.
    QList<QPair<QString, QMessageBox::ButtonRole>> customButtons;
    QPixmap iconPixmap;
    Qt::TextFormat textFormat = Qt::AutoText;
};

struct MessageAnswer
{
    // The standard button pressed, or NoButton (Escape, closed, or a custom button).
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    // The index in customButtons of the custom button pressed, or -1.
    int customButton = -1;
};

namespace MessageBox
{
using Answerer = std::function<MessageAnswer(const MessageRequest &)>;

// Shows a modal box with no parent and waits until it is closed.
MessageAnswer show(const MessageRequest &request);

// An information box with a single OK button.
void information(const QString &title, const QString &text);

// A warning box with a single OK button.
void warning(const QString &title, const QString &text);

// A question box with Yes and No; returns the button pressed.
QMessageBox::StandardButton question(const QString &title, const QString &text);

// Replaces the user for tests; an empty answerer restores the real boxes.
void setAnswerer(Answerer answerer);
}
