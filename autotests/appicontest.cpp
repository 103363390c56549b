#include <QImage>
#include <QImageReader>
#include <QTest>

// The application icon's PNGs are rendered by our own small rasteriser; this checks them
// against Qt's SVG renderer, so the SVG stays valid for real renderers and the PNGs
// still show what the SVG draws.
class AppIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngMatchesSvg_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 32, 48, 64, 128}) {
            QTest::addRow("%d", size) << size;
        }
    }

    void pngMatchesSvg()
    {
        QFETCH(int, size);
        if (!QImageReader::supportedImageFormats().contains("svg")) {
            QSKIP("Qt's SVG image plugin is not installed");
        }
        const QString icons = QStringLiteral(AUTOTESTS_SOURCE_DIR "/../packaging/icons/");

        QImageReader reader(icons + QStringLiteral("sc-apps-org.telvane.Telvane.svg"));
        reader.setScaledSize(QSize(size, size));
        const QImage svg = reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QVERIFY2(!svg.isNull(), qPrintable(reader.errorString()));

        QImage png(icons + QStringLiteral("%1-apps-org.telvane.Telvane.png").arg(size));
        QCOMPARE(png.size(), QSize(size, size));
        png = png.convertToFormat(QImage::Format_RGBA8888_Premultiplied);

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
