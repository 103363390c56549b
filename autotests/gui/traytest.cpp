// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The tray item's icon carries the light itself, for the panels that draw no
// overlay, and its XEmbed fallback carries the whole tooltip.
#include "tray.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>

namespace
{
const QList<TrayLight> lights = {TrayLight::Green, TrayLight::Amber, TrayLight::Red};
// The colours of the overlay and of the window's indicators, in the order of lights.
const QList<QColor> colours = {QColor(0x27ae60), QColor(0xf67400), QColor(0xda4453)};

bool near(const QColor &a, const QColor &b)
{
    return a.alpha() > 200 && qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

QImage iconImage(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage logo()
{
    return QImage(QStringLiteral(AUTOTESTS_SOURCE_DIR "/../media/images/indi_logo.png"));
}

// The pixels of the corner where the light sits that are of the given kind.
QList<QPoint> cornerPixels(const QImage &image, const std::function<bool(const QColor &)> &kind)
{
    QList<QPoint> found;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x) {
            if (kind(image.pixelColor(x, y))) {
                found.append(QPoint(x, y));
            }
        }
    }
    return found;
}
}

class TrayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!logo().isNull());
    }

    void lightInTheIcon_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 32}) {
            QTest::addRow("%d px", size) << size;
        }
    }

    // At each size: the light's colour fills a good part of its corner, the logo is
    // still there, and the three lights differ in their mark as well as in colour.
    void lightInTheIcon()
    {
        QFETCH(int, size);
        const QPixmap logoPixmap = QPixmap::fromImage(logo());
        const QImage plain = iconImage(QIcon(logoPixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)), size);
        QList<QImage> images;
        QList<QList<QPoint>> marks;
        for (int i = 0; i < lights.size(); ++i) {
            const QImage image = iconImage(trayIcon(logoPixmap, lights[i]), size);
            QCOMPARE(image.size(), QSize(size, size));
            const int lit = cornerPixels(image, [i](const QColor &colour) {
                                return near(colour, colours[i]);
                            }).size();
            QVERIFY2(lit >= size * size / 4 / 5, qPrintable(QStringLiteral("%1 lit pixels").arg(lit)));
            // The opposite corner is the logo's, untouched.
            for (const QPoint &point : {QPoint(size / 4, size / 4), QPoint(size / 2, size / 8), QPoint(size / 8, size / 2)}) {
                QCOMPARE(image.pixelColor(point), plain.pixelColor(point));
            }
            marks.append(cornerPixels(image, [](const QColor &colour) {
                return colour.alpha() > 200 && colour.lightness() > 200;
            }));
            QVERIFY(!marks.last().isEmpty());
            images.append(image);
        }
        for (int a = 0; a < lights.size(); ++a) {
            for (int b = a + 1; b < lights.size(); ++b) {
                QVERIFY(images[a] != images[b]);
                QVERIFY2(marks[a] != marks[b], "two lights differ only in colour");
            }
        }
    }

    // For looking at: TELVANE_TRAY_ICON_FOLDER=DIR saves the icons at 22 pixels there.
    void saveIcons()
    {
        const QString folder = qEnvironmentVariable("TELVANE_TRAY_ICON_FOLDER");
        if (folder.isEmpty()) {
            QSKIP("TELVANE_TRAY_ICON_FOLDER is not set");
        }
        const QStringList names = {QStringLiteral("green"), QStringLiteral("amber"), QStringLiteral("red")};
        for (int i = 0; i < lights.size(); ++i) {
            QVERIFY(
                trayIcon(QPixmap::fromImage(logo()), lights[i]).pixmap(22, 22).save(QDir(folder).filePath(QStringLiteral("tray-%1-22px.png").arg(names[i]))));
        }
    }

    // The fallback icon gets the tooltip's title alone from the item; it gets both
    // lines, also when it comes after the tooltip was set, and only on change.
    void legacyToolTipHasTheLines()
    {
        QObject window;
        auto *item = new KStatusNotifierItem(QStringLiteral("org.telvane.Telvane"), &window);
        auto *early = new QSystemTrayIcon(item);
        early->setToolTip(QStringLiteral("Telvane"));
        setTrayToolTip(item, QStringLiteral("Telvane"), QStringLiteral("INDI Web Manager: Online\nINDI Server: Offline"));
        QCOMPARE(item->toolTipTitle(), QStringLiteral("Telvane"));
        QCOMPARE(item->toolTipSubTitle(), QStringLiteral("INDI Web Manager: Online\nINDI Server: Offline"));
        QCOMPARE(early->toolTip(), QStringLiteral("Telvane\nINDI Web Manager: Online\nINDI Server: Offline"));

        // Made when the tray host goes away, with the title as the item gives it.
        auto *late = new QSystemTrayIcon(item);
        late->setToolTip(QStringLiteral("Telvane"));
        QTRY_COMPARE(late->toolTip(), QStringLiteral("Telvane\nINDI Web Manager: Online\nINDI Server: Offline"));

        setTrayToolTip(item, QStringLiteral("Telvane"), QStringLiteral("INDI Web Manager: Offline\nINDI Server: Offline"));
        QCOMPARE(early->toolTip(), QStringLiteral("Telvane\nINDI Web Manager: Offline\nINDI Server: Offline"));
    }
};

QTEST_MAIN(TrayTest)
#include "traytest.moc"
