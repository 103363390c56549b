// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>

class QCheckBox;
class QLineEdit;
class QWidget;
struct DefaultedSetting;

// The fields of a preference page that have a Default box, found on the page by the
// names the settings dialog binds them with.
class DefaultBoxes
{
public:
    DefaultBoxes() = default;
    explicit DefaultBoxes(const QWidget *page);

    struct Field
    {
        QLineEdit *field;
        QCheckBox *box;
        const DefaultedSetting *setting;
    };
    const QList<Field> &fields() const;

    // Locks each field whose box is ticked, then fills every field: with the system
    // default while its box is ticked, otherwise with the stored value, not what it showed.
    void apply() const;

private:
    QList<Field> found;
};
