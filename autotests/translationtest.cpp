// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program in German: the catalogue built from po/de/telvane.po is found and used
// for the form, the settings texts and the messages, while the plain texts stay English.
// Runs with LANGUAGE=de (see CMakeLists.txt).
#include "mainwindowtestaccess.h"
#include "options.h"
#include "testenvironment.h"
#include "ui_opsconfiguration.h"
#include "ui_opsmanager.h"

#include <KConfigDialog>
#include <KLocalizedString>
#include <KPageWidget>
#include <KPageWidgetModel>
#include <KStatusNotifierItem>

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QXmlStreamReader>

#include <clocale>

// Checks the German texts of the program in real windows and against the catalogue's source.
// initTestCase first gives gettext a messages locale in which LANGUAGE counts, then points KI18n
// at the built catalogue, and only after that makes the environment and the window that the later
// slots share. Qt Test runs the slots in the order of their declaration, so firstRunMessage still
// finds the box recorded during construction, before the about box test clears the list. Two slots
// compare whole sets of texts with what germanCatalogue reads from the .po file.
class TranslationTest : public QObject
{
    Q_OBJECT

private:
    // Has to outlive window: its destructor aborts the run while a main window exists. Both
    // pointers start as null, so deleting them does no harm when initTestCase stopped early.
    TestEnvironment *environment = nullptr;
    MainWindow *window = nullptr;
    // Holds the copied locale data that LOCPATH may name. As a member it stays on the disk until
    // the test object goes, after the last slot.
    QTemporaryDir localeFolder;

    // KI18n reads its catalogues through gettext, which ignores LANGUAGE while the
    // messages locale is C or C.UTF-8, the only ones a bare build root has. A German
    // desktop has de_DE.UTF-8; where that is not installed, the data of C.UTF-8 under
    // that name serves gettext just as well.
    bool useGermanMessagesLocale()
    {
        // setlocale returns null and leaves the locale as it was when the system lacks this one;
        // only then is a copy needed.
        if (std::setlocale(LC_MESSAGES, "de_DE.UTF-8")) {
            return true;
        }
        // Two spellings of the same folder. The first that exists decides the result, since the
        // loop returns after copying it.
        for (const QString &data : {QStringLiteral("/usr/lib/locale/C.utf8"), QStringLiteral("/usr/lib/locale/C.UTF-8")}) {
            if (!QFileInfo(data).isDir()) {
                continue;
            }
            // The C library looks for a folder with the locale's name below LOCPATH, so the copy
            // is named after the German locale and not after its source.
            const QDir target(localeFolder.filePath(QStringLiteral("de_DE.UTF-8")));
            QDirIterator files(data, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                // The part below the source folder is kept, so that a file in a subfolder such as
                // LC_MESSAGES lands in the same subfolder of the copy.
                const QString relative = QDir(data).relativeFilePath(files.next());
                // QFile::copy makes no folders, so the parent has to be there first; mkpath also
                // succeeds when it already is.
                QDir().mkpath(QFileInfo(target.filePath(relative)).path());
                QFile::copy(files.filePath(), target.filePath(relative));
            }
            // Must come before the second setlocale, which reads the variable when it is called.
            qputenv("LOCPATH", QFile::encodeName(localeFolder.path()));
            return std::setlocale(LC_MESSAGES, "de_DE.UTF-8") != nullptr;
        }
        return false;
    }

    // The name of the preferences page in the given row of the dialog that the first
    // run opened.
    QString pageName(int row)
    {
        // Without a dialog the model stays null and a readable text is returned, so that
        // translatedTexts fails with the reason instead of crashing.
        auto *dialog = window->findChild<KConfigDialog *>();
        auto *model = dialog ? qobject_cast<KPageWidgetModel *>(dialog->findChild<KPageWidget *>()->model()) : nullptr;
        return model ? model->item(model->index(row, 0))->name() : QStringLiteral("no preferences dialog");
    }

    // What a row of translatedTexts names: "page:ROW", "item:KEY:PROPERTY" (label,
    // toolTip) or "OBJECT:PROPERTY" of the window or one of its children. Read only
    // when the row runs, so that listing the rows needs no window.
    QString shownText(const QString &where)
    {
        // "item:SystemPython:label" becomes the parts "item", "SystemPython" and "label". The
        // first part picks the branch, so an object of the window named "page" or "item" could not
        // be asked for.
        const QStringList parts = where.split(QLatin1Char(':'));
        if (parts.first() == QLatin1String("page")) {
            return pageName(parts.at(1).toInt());
        }
        if (parts.first() == QLatin1String("item")) {
            const KConfigSkeletonItem *item = Options::self()->findItem(parts.at(1));
            if (!item) {
                return QStringLiteral("no item %1").arg(parts.at(1));
            }
            // Anything but "label" reads the tooltip, a misspelt property included.
            return parts.at(2) == QLatin1String("label") ? item->label() : item->toolTip();
        }
        // findChild searches only below the window, so the window's own name is compared first;
        // "MainWindow:windowTitle" depends on that. An unknown property gives an empty text.
        QObject *object = window->objectName() == parts.first() ? window : window->findChild<QObject *>(parts.first());
        return object ? object->property(qPrintable(parts.at(1))).toString() : QStringLiteral("no object %1").arg(parts.first());
    }

    // The German catalogue's translated entries without a context, by English text.
    static QHash<QString, QString> germanCatalogue()
    {
        // Reads the .po format line by line: id and text collect the present entry, current points
        // to the one that quoted lines belong to, and finish stores the entry at a blank line. A
        // file that cannot be opened gives an empty table.
        QHash<QString, QString> entries;
        QFile file(QStringLiteral(AUTOTESTS_SOURCE_DIR "/../po/de/telvane.po"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return entries;
        }
        QString id, text;
        QString *current = nullptr;
        bool skip = false;
        // An entry without an id is the file's header, and one without a text is untranslated.
        // Both are dropped, so a failed lookup can also mean that the entry is there but has no
        // translation.
        auto finish = [&]() {
            if (!skip && !id.isEmpty() && !text.isEmpty()) {
                entries.insert(id, text);
            }
            id.clear();
            text.clear();
            current = nullptr;
            skip = false;
        };
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line = line.trimmed();
            if (line.isEmpty()) {
                finish();
            } else if (line.startsWith(QLatin1String("#,")) && line.contains(QLatin1String("fuzzy"))) {
                // The flag comment stands before its msgid, so the mark has to last until finish
                // resets it. Fuzzy entries are left out of a compiled catalogue by default and
                // would not be shown by the program.
                skip = true;
            } else if (line.startsWith(QLatin1String("msgctxt ")) || line.startsWith(QLatin1String("msgid_plural "))) {
                // The table has the English text alone as its key, so entries told apart by a
                // context would overwrite each other. Plural entries have numbered msgstr lines,
                // which the branches below do not match.
                skip = true;
            } else if (line.startsWith(QLatin1String("msgid "))) {
                current = &id;
                // Cuts the keyword and its blank, leaving the quoted string. The first line of a
                // text and its continuation lines then go through the same unquoting below.
                line = line.mid(6);
            } else if (line.startsWith(QLatin1String("msgstr "))) {
                current = &text;
                line = line.mid(7);
            }
            // A lone quotation mark both starts and ends with one, hence the test of the length.
            // An empty pair of quotes passes and adds nothing, as on the first line of a text that
            // spans several.
            if (current && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')) && line.size() > 1) {
                const QString quoted = line.mid(1, line.size() - 2);
                for (qsizetype i = 0; i < quoted.size(); ++i) {
                    QChar c = quoted.at(i);
                    // Takes a backslash and the character after it as one: n gives a line break, t
                    // a tab, and any other character itself, so an escaped quote becomes a plain
                    // quote. A backslash at the very end is kept as it is.
                    if (c == QLatin1Char('\\') && i + 1 < quoted.size()) {
                        c = quoted.at(++i);
                        c = c == QLatin1Char('n') ? QLatin1Char('\n') : c == QLatin1Char('t') ? QLatin1Char('\t') : c;
                    }
                    current->append(c);
                }
            }
        }
        // The last entry need not be followed by a blank line. If it was, id is empty by now and
        // this stores nothing.
        finish();
        return entries;
    }

    // The user-visible texts of a bare form, by object and property.
    static QMap<QString, QString> formTexts(const QWidget *form)
    {
        // Keys look like "menuHelp.title". The map is sorted by them, so the key lists of two
        // languages can be compared directly.
        QMap<QString, QString> texts;
        auto add = [&texts](const QObject *object, const char *property) {
            const QString text = object->property(property).toString();
            // Empty texts get no key. A text that is empty in one language only therefore shows up
            // as a difference between the key lists.
            if (!text.isEmpty()) {
                texts.insert(object->objectName() + QLatin1Char('.') + QLatin1String(property), text);
            }
        };
        add(form, "windowTitle");
        const auto widgets = form->findChildren<QWidget *>();
        for (const QWidget *widget : widgets) {
            // Widgets without a name and Qt's own inner ones, whose names start with "qt_", do not
            // have their texts from the form.
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) {
                continue;
            }
            add(widget, "toolTip");
            add(widget, "whatsThis");
            // Only these kinds are asked for "text"; the property of another widget might hold
            // contents instead of a caption.
            if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)) {
                add(widget, "text");
            }
            if (qobject_cast<const QMenu *>(widget)) {
                add(widget, "title");
            }
        }
        // Actions are not widgets, so the search above misses them. Those without a name, such as
        // the one that each menu owns, are left out.
        const auto actions = form->findChildren<QAction *>();
        for (const QAction *action : actions) {
            if (!action->objectName().isEmpty()) {
                add(action, "text");
            }
        }
        return texts;
    }

    // The three forms, built in the given languages or else in the user's.
    static QMap<QString, QString> allFormTexts(const QStringList &languages)
    {
        // This holds for the whole process, and the form looks its texts up while setupUi runs, so
        // it has to come first. An empty list leaves the user's languages, German through
        // LANGUAGE.
        if (!languages.isEmpty()) {
            KLocalizedString::setLanguages(languages);
        }
        QMap<QString, QString> texts;
        {
            // Only the generated form is built, not the program's window class, so nothing but
            // setupUi has set these texts.
            QMainWindow mainWindow;
            Ui::MainWindow ui;
            ui.setupUi(&mainWindow);
            texts.insert(formTexts(&mainWindow));
        }
        for (const QString &page : {QStringLiteral("OpsConfiguration"), QStringLiteral("OpsManager")}) {
            QWidget widget;
            if (page == QLatin1String("OpsConfiguration")) {
                Ui::OpsConfiguration ui;
                ui.setupUi(&widget);
            } else {
                Ui::OpsManager ui;
                ui.setupUi(&widget);
            }
            const QMap<QString, QString> pageTexts = formTexts(&widget);
            for (auto it = pageTexts.cbegin(); it != pageTexts.cend(); ++it) {
                // The page's name goes in front, as in "OpsManager/NAME.text", so that objects of
                // the same name on two forms do not overwrite each other.
                texts.insert(page + QLatin1Char('/') + it.key(), it.value());
            }
        }
        // Back to the user's languages, or the next call with an empty list would still build
        // English forms.
        KLocalizedString::clearLanguages();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(useGermanMessagesLocale());
        // The catalogue as the build writes it, not an installed one.
        KLocalizedString::addDomainLocaleDir("telvane", QStringLiteral(TELVANE_BUILD_LOCALE_DIR));
        KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));
        // Stops here when the German catalogue is not found, instead of letting every later
        // comparison fail with an English text.
        QVERIFY(KLocalizedString::isApplicationTranslatedInto(QStringLiteral("de")));

        // The environment comes first because the window's constructor already asks with a message
        // box, which has to be recorded and answered.
        environment = new TestEnvironment;
        window = new MainWindow;
        MainWindowTestAccess::settle(*window);
    }

    void cleanupTestCase()
    {
        // The window goes first; the environment's destructor calls qFatal when it still finds
        // one.
        delete window;
        delete environment;
    }

    void translatedTexts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("german");
        // The title is the program's name in German as well.
        QTest::newRow("window title") << QStringLiteral("MainWindow:windowTitle") << QStringLiteral("Telvane");
        QTest::newRow("menu") << QStringLiteral("menuHelp:title") << QStringLiteral("Hilfe");
        QTest::newRow("menu entry") << QStringLiteral("actionPreferences:text") << QStringLiteral("Einstellungen");
        QTest::newRow("tooltip") << QStringLiteral("stopWebManager:toolTip") << QStringLiteral("Beendet den INDI-Web-Manager");
        QTest::newRow("rich text tooltip") << QStringLiteral("copyManagerToClipboard:toolTip")
                                           << QStringLiteral("<html><head/><body><p>In die Zwischenablage kopieren</p></body></html>");
        // The blank at the end is part of the text, and the comparison is exact, so a translation
        // that lost it would fail.
        QTest::newRow("label ending in a blank") << QStringLiteral("label:text") << QStringLiteral("Host: ");
        QTest::newRow("preferences page") << QStringLiteral("page:0") << QStringLiteral("Web-Manager-Einstellungen");
        QTest::newRow("preferences form") << QStringLiteral("kcfg_SystemPythonDefault:text") << QStringLiteral("Standard");
        QTest::newRow("settings label") << QStringLiteral("item:SystemPython:label") << QStringLiteral("Pfad zur Python-Programmdatei des Systems.");
        QTest::newRow("settings tooltip") << QStringLiteral("item:AutoLaunchManager:toolTip")
                                          << QStringLiteral(
                                                 "Legt fest, ob der INDI-Web-Manager beim Öffnen von Telvane automatisch gestartet wird. Hinweis: Dadurch "
                                                 "werden Telvane und der INDI-Web-Manager NICHT beim Systemstart gestartet. Dafür gibt es die andere "
                                                 "Einstellung.");
    }

    void translatedTexts()
    {
        QFETCH(QString, where);
        QFETCH(QString, german);
        // The accelerator manager marks a letter of menu texts; the words are the catalogue's.
        QCOMPARE(KLocalizedString::removeAcceleratorMarker(shownText(where)), german);
    }

    // Every text of the three forms and of the settings is looked up in the catalogue:
    // a text left out of the translation would show in English here.
    void everyFormTextIsTranslated()
    {
        const QHash<QString, QString> catalogue = germanCatalogue();
        QVERIFY(!catalogue.isEmpty());
        const QMap<QString, QString> english = allFormTexts({QStringLiteral("en_US")});
        const QMap<QString, QString> german = allFormTexts({});
        // With no texts at all the loop below would check nothing and pass.
        QVERIFY(!english.isEmpty());
        QCOMPARE(german.keys(), english.keys());
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            // The English text is the key of the catalogue, and the form's German text under the
            // same object and property must equal the entry found. For "menuHelp.title" that entry
            // has to be "Hilfe".
            QVERIFY2(catalogue.contains(it.value()), qPrintable(it.key() + QStringLiteral(" has no German entry: ") + it.value()));
            QVERIFY2(german.value(it.key()) == catalogue.value(it.value()), qPrintable(it.key() + QStringLiteral(" shows ") + german.value(it.key())));
        }
    }

    // Walks the schema and not the items, because the items give the translated texts while the
    // schema has the English ones that the catalogue is keyed by.
    void everySettingTextIsTranslated()
    {
        const QHash<QString, QString> catalogue = germanCatalogue();
        QFile file(QStringLiteral(AUTOTESTS_SOURCE_DIR "/../settings/options.kcfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader schema(&file);
        // The entry that the next label, tooltip or whatsthis belongs to; null before the first
        // entry, so that such elements are passed over there.
        const KConfigSkeletonItem *item = nullptr;
        int texts = 0;
        while (!schema.atEnd()) {
            if (schema.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            const QStringView element = schema.name();
            if (element == QLatin1String("entry")) {
                const QString key = schema.attributes().value(QLatin1String("name")).toString();
                item = Options::self()->findItem(key);
                QVERIFY2(item, qPrintable(key));
            } else if (item && (element == QLatin1String("label") || element == QLatin1String("tooltip") || element == QLatin1String("whatsthis"))) {
                const QString english = schema.readElementText();
                const QString shown = element == QLatin1String("label") ? item->label()
                    : element == QLatin1String("tooltip")               ? item->toolTip()
                                                                        : item->whatsThis();
                QVERIFY2(catalogue.contains(english), qPrintable(item->key() + QStringLiteral(" has no German entry: ") + english));
                QCOMPARE(shown, catalogue.value(english));
                ++texts;
            }
        }
        // A syntax error also ends the loop above, and would otherwise look like the end of the
        // schema.
        QVERIFY(!schema.hasError());
        // Each setting needs all three texts: with 10 items 30 have to be found. A setting without
        // a whatsthis fails here, since the loop never sees what is absent.
        QCOMPARE(texts, 3 * Options::self()->items().size());
    }

    void firstRunMessage()
    {
        // Neither Python nor indi-web is where the settings point, so the constructor asked.
        QVERIFY(!environment->messages.isEmpty());
        // The first box recorded is the constructor's. This holds only while no earlier slot
        // clears the list.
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
        // Drops the first-run message, so that the count of one below is the about box alone.
        environment->messages.clear();
        MainWindowTestAccess::ui(*window)->actionAbout->trigger();
        QCOMPARE(environment->messages.size(), 1);
        const QString text = environment->messages.first().text;
        // The start is compared only up to "Build: ", so what follows it may differ from one build
        // to the next.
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
            // Separators have no words to compare. All other entries are compared as a whole list,
            // so a new or moved entry fails as well.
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
