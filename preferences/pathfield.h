// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLineEdit>

// A path field of the preferences. The buttons that its actions put into it (the
// "not found" warning) are named for a screen reader after the field and the action's
// tooltip, and Tab reaches each right after the field.
class PathField : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void followIconButtons();
    bool followPending = false;
};
