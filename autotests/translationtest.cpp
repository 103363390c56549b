// The program in German: the catalogue built from po/de/telvane.po is found and used
// for the form, the settings texts and the messages, while the plain texts stay English.
// Runs with LANGUAGE=de (see CMakeLists.txt).
#include "mainwindowtestaccess.h"
#include "options.h"
#include "testenvironment.h"

#include <KConfigDialog>
#include <KLocalizedString>
#include <KPageWidget>
#include <KPageWidgetModel>
#include <KStatusNotifierItem>

#include <QCheckBox>
#include <QDirIterator>
#include <QMenu>
#include <QTest>

#include <clocale>

class TranslationTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    MainWindow *window = nullptr;
    QTemporaryDir localeFolder;

    // KI18n reads its catalogues through gettext, which ignores LANGUAGE while the
    // messages locale is C or C.UTF-8, the only ones a bare build root has. A German
    // desktop has de_DE.UTF-8; where that is not installed, the data of C.UTF-8 under
    // that name serves gettext just as well.
    bool useGermanMessagesLocale()
    {
        if (std::setlocale(LC_MESSAGES, "de_DE.UTF-8")) {
            return true;
        }
        for (const QString &data : {QStringLiteral("/usr/lib/locale/C.utf8"), QStringLiteral("/usr/lib/locale/C.UTF-8")}) {
            if (!QFileInfo(data).isDir()) {
                continue;
            }
            const QDir target(localeFolder.filePath(QStringLiteral("de_DE.UTF-8")));
            QDirIterator files(data, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString relative = QDir(data).relativeFilePath(files.next());
                QDir().mkpath(QFileInfo(target.filePath(relative)).path());
                QFile::copy(files.filePath(), target.filePath(relative));
            }
            qputenv("LOCPATH", QFile::encodeName(localeFolder.path()));
            return std::setlocale(LC_MESSAGES, "de_DE.UTF-8") != nullptr;
        }
        return false;
    }

    // The name of the preferences page in the given row of the dialog that the first
    // run opened.
    QString pageName(int row)
    {
        auto *dialog = window->findChild<KConfigDialog *>();
        auto *model = dialog ? qobject_cast<KPageWidgetModel *>(dialog->findChild<KPageWidget *>()->model()) : nullptr;
        return model ? model->item(model->index(row, 0))->name() : QStringLiteral("no preferences dialog");
    }

    QString checkBoxText(const QString &name)
    {
        auto *box = window->findChild<QCheckBox *>(name);
        return box ? box->text() : QStringLiteral("no check box %1").arg(name);
    }

    static QString itemText(const QString &key, QString (KConfigSkeletonItem::*text)() const)
    {
        const KConfigSkeletonItem *item = Options::self()->findItem(key);
        return item ? (item->*text)() : QStringLiteral("no item %1").arg(key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(useGermanMessagesLocale());
        // The catalogue as the build writes it, not an installed one.
        KLocalizedString::addDomainLocaleDir("telvane", QStringLiteral(TELVANE_BUILD_LOCALE_DIR));
        KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));
        QVERIFY(KLocalizedString::isApplicationTranslatedInto(QStringLiteral("de")));

        environment = new TestEnvironment;
        window = new MainWindow;
    }

    void cleanupTestCase()
    {
        delete window;
        delete environment;
    }

    void translatedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("german");
        auto *ui = MainWindowTestAccess::ui(*window);
        // The title is the program's name in German as well.
        QTest::newRow("window title") << window->windowTitle() << QStringLiteral("Telvane");
        QTest::newRow("menu") << ui->menuHelp->title() << QStringLiteral("Hilfe");
        QTest::newRow("menu entry") << ui->actionPreferences->text() << QStringLiteral("Einstellungen");
        QTest::newRow("tooltip") << ui->stopWebManager->toolTip() << QStringLiteral("Beendet den INDI-Web-Manager");
        QTest::newRow("rich text tooltip") << ui->copyManagerToClipboard->toolTip()
                                           << QStringLiteral("<html><head/><body><p>In die Zwischenablage kopieren</p></body></html>");
        QTest::newRow("label ending in a blank") << ui->label->text() << QStringLiteral("Host: ");
        QTest::newRow("preferences page") << pageName(0) << QStringLiteral("Web-Manager-Einstellungen");
        QTest::newRow("preferences form") << checkBoxText(QStringLiteral("kcfg_SystemPythonDefault")) << QStringLiteral("Standard");
        QTest::newRow("settings label") << itemText(QStringLiteral("SystemPython"), &KConfigSkeletonItem::label)
                                        << QStringLiteral("Pfad zur Python-Programmdatei des Systems.");
        QTest::newRow("settings tooltip") << itemText(QStringLiteral("AutoLaunchManager"), &KConfigSkeletonItem::toolTip)
                                          << QStringLiteral(
                                                 "Legt fest, ob der INDI-Web-Manager beim Öffnen von Telvane automatisch gestartet wird. Hinweis: Dadurch "
                                                 "werden Telvane und der INDI-Web-Manager NICHT beim Systemstart gestartet. Dafür gibt es die andere "
                                                 "Einstellung.");
    }

    void translatedTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, german);
        // The accelerator manager marks a letter of menu texts; the words are the catalogue's.
        QCOMPARE(KLocalizedString::removeAcceleratorMarker(text), german);
    }

    void firstRunMessage()
    {
        // Neither Python nor indi-web is where the settings point, so the constructor asked.
        QVERIFY(!environment->messages.isEmpty());
        const MessageRequest &message = environment->messages.first();
        QCOMPARE(message.title, QStringLiteral("message"));
        QCOMPARE(message.text,
                 QStringLiteral("Bitte richten Sie den INDI-Web-Manager ein. Der Einstellungsdialog wird jetzt geöffnet.\n\n"
                                "Um dieses Programm zu nutzen, müssen Python, pip und INDIWeb installiert und eingerichtet sein.\n\n"
                                "INDIWeb lässt sich unter Linux mit dem Installationsknopf im Einstellungsdialog installieren, Python und pip "
                                "müssen Sie dagegen auf der Befehlszeile installieren."));
    }

    void aboutBoxKeepsPlaceholdersAndMarkup()
    {
        environment->messages.clear();
        MainWindowTestAccess::ui(*window)->actionAbout->trigger();
        QCOMPARE(environment->messages.size(), 1);
        const QString text = environment->messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Telvane<br/>&nbsp;&nbsp;Version: 1.8<br/>&nbsp;&nbsp;Build: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Einzelheiten und den Quelltext finden Sie")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("<a href=\"https://telvane.org\">https://telvane.org</a>")), qPrintable(text));
    }

    void trayMenuStaysEnglish()
    {
        auto *tray = window->findChild<KStatusNotifierItem *>();
        QVERIFY(tray);
        QStringList texts;
        const auto actions = tray->contextMenu()->actions();
        for (const QAction *action : actions) {
            if (!action->isSeparator()) {
                texts << action->text();
            }
        }
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Manager: Offline"),
                              QStringLiteral("INDI Server: Offline"),
                              QStringLiteral("Hide App Window"),
                              QStringLiteral("Show App Window"),
                              QStringLiteral("Open Web Manager"),
                              QStringLiteral("Quit")}));
    }
};

QTEST_MAIN(TranslationTest)

#include "translationtest.moc"
