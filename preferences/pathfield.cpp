// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pathfield.h"

#include <KLocalizedString>

#include <QAction>
#include <QActionEvent>
#include <QToolButton>

void PathField::actionEvent(QActionEvent *event)
{
    QLineEdit::actionEvent(event);
    // The button of an added action is made after this event, and a tooltip set later
    // comes as a change; both are read once the adding code has finished.
    if (!followPending && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)) {
        followPending = true;
        QMetaObject::invokeMethod(this, &PathField::followIconButtons, Qt::QueuedConnection);
    }
}

void PathField::followIconButtons()
{
    followPending = false;
    QWidget *previous = this;
    const auto buttons = findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    for (QToolButton *button : buttons) {
        const QAction *action = button->defaultAction();
        if (!action) {
            continue;
        }
        button->setAccessibleName(
            i18nc("@info accessible name of an icon in a field: the field's name, the icon's tooltip", "%1: %2", accessibleName(), action->toolTip()));
        button->setFocusPolicy(Qt::TabFocus);
        setTabOrder(previous, button);
        previous = button;
    }
}
