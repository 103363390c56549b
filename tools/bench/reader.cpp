// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The floor of the burst: the least a Qt program does to log a web manager's output,
// started as Telvane starts it (one process, both channels merged), each whole line
// written into a file behind a time stamp.
// Usage: bench-reader FILE PROGRAM [ARGUMENTS...]
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        qCritical("usage: bench-reader FILE PROGRAM [ARGUMENTS...]");
        return 2;
    }
    QFile file(arguments.takeFirst());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray open;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &app, [&]() {
        open += process.readAllStandardOutput();
        const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ": ";
        qsizetype from = 0;
        for (qsizetype end = open.indexOf('\n'); end >= 0; end = open.indexOf('\n', from)) {
            file.write(stamp);
            file.write(open.constData() + from, end + 1 - from);
            from = end + 1;
        }
        open.remove(0, from);
        file.flush();
    });
    QObject::connect(&process, &QProcess::finished, &app, &QCoreApplication::quit);
    process.start(arguments.takeFirst(), arguments);
    return app.exec();
}
