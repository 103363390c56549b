// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The floor of the status poll: every second the same three GETs that Telvane
// sends (status, profiles, drivers), one after the other, through one shared
// network access manager, each answer parsed as JSON and nothing more.
// Usage: bench-poller http://127.0.0.1:PORT
#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace
{
const QStringList paths{QStringLiteral("/api/server/status"), QStringLiteral("/api/profiles"), QStringLiteral("/api/server/drivers")};

void get(QNetworkAccessManager &manager, const QString &base, qsizetype index)
{
    if (index >= paths.size()) {
        return;
    }
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(base + paths.at(index))));
    QObject::connect(reply, &QNetworkReply::finished, &manager, [&manager, base, reply, index]() {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError) {
            QJsonDocument::fromJson(reply->readAll());
        }
        get(manager, base, index + 1);
    });
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString base = app.arguments().value(1);
    if (base.isEmpty()) {
        qCritical("usage: bench-poller http://127.0.0.1:PORT");
        return 2;
    }

    QNetworkAccessManager manager;
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, &manager, [&manager, base]() {
        get(manager, base, 0);
    });
    timer.start();
    return app.exec();
}
