// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "inputdialogs.h"

#include "askpass.h"
#include "messagebox.h"
#include "serviceunit.h"

#include <KLocalizedString>

#include <QInputDialog>

namespace
{
// Asks the user for a number or a text, with Qt's modal dialogs or with a replacement function.
// getInt() and askText() look at the one shared answerer() first: when it is set, they pack their
// arguments into a request and unpack the answer, otherwise the dialog opens. getText() wraps
// askText() and repeats it while a password does not fit sudo.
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
        // On cancel the caller gets its own value back, which looks like a number confirmed
        // unchanged; only *ok tells the two apart.
        return answer.accepted ? answer.value : value;
    }
    return QInputDialog::getInt(nullptr, title, label, value, minimum, maximum, step, ok);
}

namespace
{
QString askText(const QString &title, const QString &label, QLineEdit::EchoMode echoMode, const QString &text, bool *ok)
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
}

QString InputDialogs::getText(const QString &title, const QString &label, QLineEdit::EchoMode echoMode, const QString &text, bool *ok)
{
    QString answer = askText(title, label, echoMode, text, ok);
    // A password goes to sudo, which reads one line: it is asked again until it fits.
    while (echoMode == QLineEdit::Password && *ok && !passwordFitsSudo(answer)) {
        // Wiped while answer still holds the refused text, as the next assignment replaces it.
        wipe(answer);
        MessageBox::warning(QStringLiteral("message"),
                            i18n("The password contains a line break, a carriage return or a NUL character, which sudo cannot take. Please type it again."));
        // Cancelling this second dialog clears *ok, which ends the loop with an empty answer.
        answer = askText(title, label, echoMode, text, ok);
    }
    return answer;
}

void InputDialogs::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}
