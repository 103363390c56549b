// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingsfile.h"

#include "options.h"

#include <KLocalizedString>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace
{
// 1048576 bytes: a file of exactly this size is still read, one byte more is refused. The text in
// settingsFileRefusal() names the limit and has to change with it.
constexpr qint64 largestSettingsFile = 1024 * 1024;

// KConfig resolves a relative name in this same folder, so the file checked here is the one that
// openConfig() opens.
QString pathOf(const QString &fileName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + fileName;
}

// The check comes before KConfig touches the path, because opening something like a named pipe
// could block the start.
KSharedConfig::Ptr openSettings(const QString &fileName)
{
    if (!settingsFileRefusal(pathOf(fileName)).isEmpty()) {
        // A configuration of no file, which reads and writes nothing.
        return KSharedConfig::openConfig(QString(), KConfig::SimpleConfig);
    }
    return KSharedConfig::openConfig(fileName, KConfig::FullConfig);
}
}

SettingsFileSkeleton::SettingsFileSkeleton(const QString &fileName)
    : KCoreConfigSkeleton(openSettings(fileName))
    , name(fileName)
{
}

QString SettingsFileSkeleton::fileName() const
{
    return name;
}

// openSettings() gives a refused file a configuration without a name, so an empty name marks the
// store that has no file behind it.
bool SettingsFileSkeleton::onItsFile() const
{
    return !config()->name().isEmpty();
}

QString settingsFilePath()
{
    return pathOf(Options::self()->fileName());
}

QString settingsFileRefusal(const QString &path)
{
    const QFileInfo info(path);
    // A missing file is no refusal: the store opens under its name and can create the file at the
    // first save.
    if (!info.exists()) {
        return {};
    }
    // A folder in its place cannot block; KConfig reports it as unreadable.
    if (!info.isFile() && !info.isDir()) {
        return i18n("it is not a regular file");
    }
    if (info.isFile() && info.size() > largestSettingsFile) {
        return i18n("it is larger than 1 MiB");
    }
    return {};
}

QString settingsFileProblem(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return {};
    }
    // Comes before the file is opened, so that readAll() below neither waits on a pipe nor loads a
    // huge file.
    if (const QString refusal = settingsFileRefusal(path); !refusal.isEmpty()) {
        return refusal;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(contents);
    // A zero byte is valid UTF-8 and passes the decoder, so it is looked for separately.
    if (contents.contains('\0') || decoder.hasError()) {
        return i18n("it is not a text file");
    }
    // Blank and comment lines are counted too, so the number in the message matches the one in a
    // text editor.
    qsizetype number = 0;
    for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        ++number;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // A line that starts with a bracket must also end with one: [General] passes, [General
        // does not. Other lines need a key before the equals sign: key=5 has it at index 3 and
        // passes, =5 has it at 0 and is reported.
        if (trimmed.startsWith(QLatin1Char('[')) ? trimmed.endsWith(QLatin1Char(']')) : trimmed.indexOf(QLatin1Char('=')) > 0) {
            continue;
        }
        return i18n("line %1 is not a setting", number);
    }
    return {};
}

QString unreadableSettingsMessage()
{
    const QString path = settingsFilePath();
    const QString problem = settingsFileProblem(path);
    if (problem.isEmpty()) {
        return {};
    }
    // Tells a file that was refused as a whole when the store was opened from one that KConfig did
    // open but that has faulty parts.
    if (!Options::self()->onItsFile()) {
        return i18n("The settings file %1 is not read (%2). Telvane starts with the default settings and leaves the file as it is.", path, problem);
    }
    return i18n("The settings file %1 cannot be read as it is (%2). What could not be read has its default; the file is left as it is until new settings are "
                "applied.",
                path,
                problem);
}

// A store without a file has nowhere to write, so it counts as unsaved even when it has no pending
// changes.
bool settingsSaved()
{
    // A save that failed leaves the store with changes still to write.
    return Options::self()->onItsFile() && !Options::self()->config()->isDirty();
}

QString unsavedSettingsMessage()
{
    return i18n("The settings could not be saved to %1. They are used until Telvane ends, but the file keeps its old values.", settingsFilePath());
}
