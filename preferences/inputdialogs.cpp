// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "inputdialogs.h"

#include <QInputDialog>

namespace
{
InputDialogs::Answerer &answerer()
{
    static InputDialogs::Answerer instance;
    return instance;
}
}

int InputDialogs::getInt(const QString &title, const QString &label, int value, int minimum, int maximum, int step, bool *ok)
{
    if (answerer()) {
        InputRequest request;
        request.kind = InputRequest::Integer;
        request.title = title;
        request.label = label;
        request.value = value;
        request.minimum = minimum;
        request.maximum = maximum;
        request.step = step;
        const InputAnswer answer = answerer()(request);
        *ok = answer.accepted;
        return answer.accepted ? answer.value : value;
    }
    return QInputDialog::getInt(nullptr, title, label, value, minimum, maximum, step, ok);
}

QString InputDialogs::getText(const QString &title, const QString &label, QLineEdit::EchoMode echoMode, const QString &text, bool *ok)
{
    if (answerer()) {
        InputRequest request;
        request.kind = InputRequest::Text;
        request.title = title;
        request.label = label;
        request.text = text;
        request.echoMode = echoMode;
        InputAnswer answer = answerer()(request);
        *ok = answer.accepted;
        return answer.accepted ? std::move(answer.text) : QString();
    }
    return QInputDialog::getText(nullptr, title, label, echoMode, text, ok);
}

void InputDialogs::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}
