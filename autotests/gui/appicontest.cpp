// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

// The application icon's PNGs and the program's PNG images are rendered by our own small
// rasteriser; this checks them against Qt's SVG renderer, so the SVGs stay valid for real
// renderers and the PNGs still show what the SVGs draw.
class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngMatchesSvg_data()
    {
        QTest::addColumn<QString>("svgPath");
        QTest::addColumn<QString>("pngPath");
        QTest::addColumn<int>("size");
        const QString icons = QStringLiteral(AUTOTESTS_SOURCE_DIR "/../packaging/icons/");
        for (int size : {16, 22, 32, 48, 64, 128}) {
            QTest::addRow("%d", size) << icons + QStringLiteral("sc-apps-org.telvane.Telvane.svg")
                                      << icons + QStringLiteral("%1-apps-org.telvane.Telvane.png").arg(size) << size;
        }
        const QString media = QStringLiteral(AUTOTESTS_SOURCE_DIR "/../media/");
        // The logo is drawn from the application icon's artwork.
        QTest::addRow("logo") << icons + QStringLiteral("sc-apps-org.telvane.Telvane.svg") << media + QStringLiteral("images/indi_logo.png") << 100;
        QTest::addRow("red") << media + QStringLiteral("src/red.svg") << media + QStringLiteral("icons/red.png") << 16;
        QTest::addRow("green") << media + QStringLiteral("src/green.svg") << media + QStringLiteral("icons/green.png") << 16;
    }

    void pngMatchesSvg()
    {
        QFETCH(QString, svgPath);
        QFETCH(QString, pngPath);
        QFETCH(int, size);

        // 8-bit RGBA (colour type 6) in the file itself, whatever Qt converts it to.
        QFile file(pngPath);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(pngPath));
        const QByteArray header = file.read(26);
        QCOMPARE(header.size(), 26);
        QCOMPARE(header.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(header.at(24)), 8);
        QCOMPARE(int(header.at(25)), 6);

        QImage png(pngPath);
        QCOMPARE(png.size(), QSize(size, size));
        QVERIFY(png.hasAlphaChannel());
        // Every image is a disc or an octagon: its corners are see-through.
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(png.pixel(size - 1, size - 1)), 0);
        png = png.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

        if (!QImageReader::supportedImageFormats().contains("svg")) {
            QSKIP("Qt's SVG image plugin is not installed");
        }
        QImageReader reader(svgPath);
        reader.setScaledSize(QSize(size, size));
        const QImage svg = reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QVERIFY2(!svg.isNull(), qPrintable(reader.errorString()));

        // Edges are anti-aliased a little differently; shapes that are missing, moved or
        // of another colour show up as many far-off pixels.
        qint64 total = 0;
        int farOff = 0;
        for (int y = 0; y < size; ++y) {
            const uchar *a = svg.constScanLine(y);
            const uchar *b = png.constScanLine(y);
            for (int x = 0; x < size * 4; x += 4) {
                int worst = 0;
                for (int c = 0; c < 4; ++c) {
                    const int d = qAbs(a[x + c] - b[x + c]);
                    total += d;
                    worst = qMax(worst, d);
                }
                if (worst > 96) {
                    ++farOff;
                }
            }
        }
        const double mean = double(total) / (size * size * 4);
        QVERIFY2(mean < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
        QVERIFY2(farOff <= size * size / 100, qPrintable(QStringLiteral("%1 pixels far off").arg(farOff)));
    }
};

QTEST_MAIN(AppIconTest)
#include "appicontest.moc"
