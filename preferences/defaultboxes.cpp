// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "defaultboxes.h"

#include "settingdefaults.h"

#include <QCheckBox>
#include <QLineEdit>

// Finds the line edit and the check box of each setting by object name, kcfg_ plus its key or box
// key, and keeps them as pairs. apply() then reads the boxes to lock and fill the fields.
DefaultBoxes::DefaultBoxes(const QWidget *page)
{
    const QString prefix = QStringLiteral("kcfg_");
    for (const DefaultedSetting &setting : SettingDefaults::all()) {
        auto *field = page->findChild<QLineEdit *>(prefix + setting.key);
        auto *box = page->findChild<QCheckBox *>(prefix + setting.boxKey);
        if (field && box) {
            // A setting with either widget missing is left out, so apply() needs no null checks.
            // The address is kept: the list behind all() must outlive this object.
            found.append({field, box, &setting});
        }
    }
}

const QList<DefaultBoxes::Field> &DefaultBoxes::fields() const
{
    return found;
}

void DefaultBoxes::apply() const
{
    for (const Field &field : found) {
        field.field->setReadOnly(field.box->isChecked());
    }
    for (const Field &field : found) {
        field.field->setText(field.box->isChecked() ? field.setting->systemDefault() : field.setting->stored());
    }
}
