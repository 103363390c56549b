// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "themecolours.h"
#include "hostentries.h"
#include "opsconfiguration.h"

#include <KConfigGroup>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The View colours of Breeze Light and Breeze Dark, which the desktop's colour scheme
// files hold in the same form.
static KSharedConfigPtr colourScheme(const QString &file, const QStringList &view)
{
    // SimpleConfig reads this one file and merges in neither kdeglobals nor the system's defaults,
    // so the colours of the desktop the test runs on cannot mix with those given here.
    KSharedConfigPtr config = KSharedConfig::openConfig(file, KConfig::SimpleConfig);
    KConfigGroup group = config->group(u"Colors:View"_s);
    for (const QString &entry : view) {
        // The entry is split at its first equals sign: "ForegroundLink=41,128,185" gives the key
        // ForegroundLink and the value "41,128,185", the form in which KConfig reads a colour
        // back.
        group.writeEntry(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    return config;
}

class ThemeColoursTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;

private Q_SLOTS:
    void readableInBothSchemes_data()
    {
        QTest::addColumn<QStringList>("view");
        // The red and the green are the same in both schemes while the background goes from white
        // to nearly black. By the WCAG formula the green 39,174,96 has a contrast of only about
        // 2.9 on white, so there it has to be changed to pass.
        const QStringList light{u"BackgroundNormal=255,255,255"_s,
                                u"ForegroundNormal=35,38,41"_s,
                                u"ForegroundNegative=218,68,83"_s,
                                u"ForegroundPositive=39,174,96"_s,
                                u"ForegroundLink=41,128,185"_s};
        const QStringList dark{u"BackgroundNormal=20,22,24"_s,
                               u"ForegroundNormal=252,252,252"_s,
                               u"ForegroundNegative=218,68,83"_s,
                               u"ForegroundPositive=39,174,96"_s,
                               u"ForegroundLink=29,153,243"_s};
        QTest::newRow("Breeze Light") << light;
        QTest::newRow("Breeze Dark") << dark;
    }

    // Missing paths read as red, existing ones and hosts reachable anywhere as green,
    // the other hosts as blue: each readable on the scheme's background.
    void readableInBothSchemes()
    {
        QFETCH(QStringList, view);
        const KSharedConfigPtr config = colourScheme(scratch.filePath(QString::fromLatin1(QTest::currentDataTag())), view);
        const QColor background = KColorScheme(QPalette::Active, KColorScheme::View, config).background().color();

        // The pattern is anchored at both ends, so the style may hold nothing but one lower-case
        // colour. Any other style gives an invalid colour, whose components are all 0, and the
        // comparisons of red and green below then fail.
        const auto styleColour = [&](bool exists) {
            const QString style = pathStateStyle(exists, background, config);
            const QRegularExpressionMatch match = QRegularExpression(u"^QLineEdit \\{color: (#[0-9a-f]{6});\\}$"_s).match(style);
            return match.hasMatch() ? QColor(match.captured(1)) : QColor();
        };
        const QColor missing = styleColour(false);
        const QColor existing = styleColour(true);
        const QColor anywhere = hostEntryColour(true, background, config);
        const QColor limited = hostEntryColour(false, background, config);

        // 4.5 is the least contrast that WCAG level AA asks for text of normal size.
        for (const QColor &colour : {missing, existing, anywhere, limited}) {
            QVERIFY2(contrastRatio(colour, background) >= 4.5, qPrintable(colour.name() + u" on "_s + background.name()));
        }
        // Only the strongest component is checked, since the exact shade may be moved to reach the
        // contrast.
        QVERIFY(missing.red() > missing.green() && missing.red() > missing.blue());
        QVERIFY(existing.green() > existing.red() && existing.green() > existing.blue());
        QCOMPARE(anywhere, existing);
        QVERIFY(limited.blue() > limited.red() && limited.blue() > limited.green());
    }

    void contrast()
    {
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the luminances: 1.05 / 0.05 is 21 for
        // black and white, and equal colours give 1.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::white), 1.0);
        // A colour that is readable already stays as it is.
        QCOMPARE(readableOn(QColor(35, 38, 41), Qt::white), QColor(35, 38, 41));
    }
};

QTEST_MAIN(ThemeColoursTest)
#include "themecolourstest.moc"
