// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include <KLocalizedString>

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// In German, the standard buttons of the message boxes and dialogs are German too: Qt's
// catalogue of its own texts is loaded at start, which the program leaves to KDE
// Frameworks. The test runs in German and sees only a small catalogue of its own,
// named by the qt.conf built into it.
class QtTranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // As main() does; it also keeps the program's tie to KDE's translation library,
        // which a test that used none of it would lose at linking.
        KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));
        QVERIFY2(QLibraryInfo::path(QLibraryInfo::TranslationsPath).endsWith(u"/qtcatalogues"_s),
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << u"Abbrechen"_s;
        QTest::newRow("Apply") << int(QDialogButtonBox::Apply) << u"Anwenden"_s;
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << u"Schließen"_s;
    }

    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox buttons(which);
        QCOMPARE(buttons.button(which)->text(), text);
        QMessageBox box(QMessageBox::Information, u"message"_s, u"text"_s, QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qttranslationstest.moc"
