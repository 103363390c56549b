// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "messagebox.h"

#include <QLoggingCategory>
#include <QPushButton>

namespace
{
// Off unless asked for: tells which box a program waits on, for the tests that end it
// meanwhile and for whoever wonders why it does not go on.
Q_LOGGING_CATEGORY(messageBoxes, "telvane.messagebox", QtWarningMsg)

MessageBox::Answerer &answerer()
{
    // Made empty on first use, so show() opens real boxes until setAnswerer() assigns through this
    // reference.
    static MessageBox::Answerer instance;
    return instance;
}
}

MessageAnswer MessageBox::show(const MessageRequest &request)
{
    // Tested before a box is built, so an answered request creates no widget and never waits.
    if (answerer()) {
        return answerer()(request);
    }

    QMessageBox box(request.icon, request.title, request.text, request.buttons);
    box.setTextFormat(request.textFormat);
    // A null pixmap set here would wipe out the standard icon chosen by request.icon.
    if (!request.iconPixmap.isNull()) {
        box.setIconPixmap(request.iconPixmap);
    }
    QList<QAbstractButton *> custom;
    for (const auto &[text, role] : request.customButtons) {
        custom.append(box.addButton(text, role));
    }
    // Logged before exec(), which returns only once the box is closed.
    qCDebug(messageBoxes).noquote() << "Shown:" << request.title << "|" << request.text;
    box.exec();

    MessageAnswer answer;
    QAbstractButton *clicked = box.clickedButton();
    // custom holds the buttons in request order, so the position found is the index in
    // customButtons. A standard button, or none, gives -1: with two custom buttons, the second
    // gives 1 and button stays NoButton.
    answer.customButton = custom.indexOf(clicked);
    if (answer.customButton < 0 && clicked) {
        answer.button = box.standardButton(clicked);
    }
    return answer;
}

void MessageBox::information(const QString &title, const QString &text)
{
    MessageRequest request;
    request.icon = QMessageBox::Information;
    request.title = title;
    request.text = text;
    show(request);
}

void MessageBox::warning(const QString &title, const QString &text)
{
    MessageRequest request;
    request.icon = QMessageBox::Warning;
    request.title = title;
    request.text = text;
    show(request);
}

QMessageBox::StandardButton MessageBox::question(const QString &title, const QString &text)
{
    MessageRequest request;
    request.icon = QMessageBox::Question;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // Without custom buttons, the standard button alone carries the whole answer.
    return show(request).button;
}

void MessageBox::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}
