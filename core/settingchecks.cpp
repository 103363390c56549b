// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingchecks.h"

#include "options.h"
#include "settingsfile.h"

#include <KLocalizedString>

namespace
{
// No path, host name or argument needs more; a longer value would only fill the
// command line and the log.
constexpr qsizetype longestValue = 4096;

bool breaksLines(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.isNull() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
}

std::optional<quint16> settingPortNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 5 || text.front() == QLatin1Char('0')) {
        return std::nullopt;
    }
    int port = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        port = port * 10 + (c.unicode() - '0');
    }
    if (port > 65535) {
        return std::nullopt;
    }
    return quint16(port);
}

QString settingValueProblem(QStringView key, QStringView value)
{
    if (key == QLatin1String("ManagerPortNumber")) {
        return settingPortNumber(value) ? QString() : i18n("it is not a port number from 1 to 65535");
    }
    if (value.size() > longestValue) {
        return i18n("it is longer than %1 characters", QString::number(longestValue));
    }
    if (std::any_of(value.begin(), value.end(), breaksLines)) {
        return i18n("it holds a line break or a NUL character");
    }
    return {};
}

QStringList refuseUnusableSettings()
{
    QStringList texts;
    const KConfigSkeletonItem::List items = Options::self()->items();
    for (KConfigSkeletonItem *item : items) {
        auto *text = dynamic_cast<KCoreConfigSkeleton::ItemString *>(item);
        if (!text) {
            continue;
        }
        const QString problem = settingValueProblem(text->key(), text->value());
        if (problem.isEmpty()) {
            continue;
        }
        // Past the write accessors, which leave a locked value alone: even a locked
        // value must not reach a command line.
        text->setDefault();
        texts.append(i18n("The setting %1 in the settings file %2 is not used (%3); its default is used instead.", text->key(), settingsFilePath(), problem));
    }
    return texts;
}
