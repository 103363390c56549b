// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The tray item on a desktop with no StatusNotifierItem host but an XEmbed tray, in a
// real window system: KStatusNotifierItem's own fallback icon shows the light from
// the first state on, and the whole tooltip through every change of status.
#include "tray.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

class LegacyTrayTest : public QObject
{
    Q_OBJECT

private:
    QProcess tray;

    static int litPixels(const QSystemTrayIcon *icon, const QColor &light)
    {
        const QImage image = icon->icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
        int lit = 0;
        for (int y = image.height() / 2; y < image.height(); ++y) {
            for (int x = image.width() / 2; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                lit += colour.alpha() > 200 && qAbs(colour.red() - light.red()) < 24 && qAbs(colour.green() - light.green()) < 24
                    && qAbs(colour.blue() - light.blue()) < 24;
            }
        }
        return lit;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tray.start(QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/xembed-tray.py"), QStringList());
        QVERIFY(tray.waitForReadyRead(10000));
        QCOMPARE(tray.readLine().trimmed(), QByteArray("ready"));
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }

    void cleanupTestCase()
    {
        tray.terminate();
        tray.waitForFinished(5000);
    }

    void fallbackShowsState()
    {
        QObject owner;
        const QPixmap logo(QStringLiteral(AUTOTESTS_SOURCE_DIR "/../media/images/indi_logo.png"));
        // As the window makes it: the light and the tooltip right after the item.
        auto *item = new KStatusNotifierItem(QStringLiteral("org.telvane.Telvane"), &owner);
        setTrayLight(item, logo, TrayLight::Red);
        setTrayToolTip(item, trayToolTipTitle(), QStringLiteral("INDI Web Manager: Offline\nINDI Server: Offline"));
        auto *legacy = item->findChild<QSystemTrayIcon *>();
        QVERIFY2(legacy, "no XEmbed fallback: the item found a host");
        const QString offline = QStringLiteral("Telvane\nINDI Web Manager: Offline\nINDI Server: Offline");
        QCOMPARE(legacy->toolTip(), offline);
        QVERIFY(litPixels(legacy, QColor(0xda4453)) > 10);

        // Asking for attention shows the attention icon, which has the light too.
        setTrayLight(item, logo, TrayLight::Amber);
        setTrayStatus(item, KStatusNotifierItem::NeedsAttention);
        QCOMPARE(legacy->toolTip(), offline);
        QVERIFY(litPixels(legacy, QColor(0xf67400)) > 10);

        // A click makes it active on the item's own.
        Q_EMIT legacy->activated(QSystemTrayIcon::Trigger);
        QTRY_COMPARE(legacy->toolTip(), offline);
        setTrayStatus(item, KStatusNotifierItem::Active);
        QCOMPARE(legacy->toolTip(), offline);
    }
};

QTEST_MAIN(LegacyTrayTest)
#include "legacytraytest.moc"
