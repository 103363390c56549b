// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "options.h"
#include "testenvironment.h"
#include "testhelpers.h"
#include "ui_opsconfiguration.h"
#include "ui_opsmanager.h"

#include <KConfigDialog>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The dialog binds a widget named kcfg_ and a setting's name to that setting: a
// misspelt name goes unnoticed and the setting is silently no longer saved. These
// checks hold for every setting and widget, whatever the pages hold.
class PreferencesFormTest : public QObject
{
    Q_OBJECT

    static constexpr QLatin1StringView prefix{"kcfg_"};

    // A page's bare form, before the dialog has bound and filled it.
    static std::unique_ptr<QWidget> buildPage(const QString &page)
    {
        auto widget = std::make_unique<QWidget>();
        if (page == u"configuration"_s) {
            Ui::OpsConfiguration ui;
            ui.setupUi(widget.get());
        } else {
            Ui::OpsManager ui;
            ui.setupUi(widget.get());
        }
        return widget;
    }

    static QList<QWidget *> boundWidgets(const QObject *root)
    {
        QList<QWidget *> bound;
        const auto widgets = root->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (widget->objectName().startsWith(prefix)) {
                bound.append(widget);
            }
        }
        return bound;
    }

    static void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("configuration") << u"configuration"_s;
        QTest::newRow("manager") << u"manager"_s;
    }

    TestEnvironment *environment = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        // With its Default box on, the manager page would put the default port in
        // and the dialog would open with something to apply.
        Options::setManagerPortNumberDefault(false);
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    void boundWidgetsNameSettings_data()
    {
        pages_data();
    }

    // Each kcfg_ widget names a setting, in a widget that can hold its type.
    void boundWidgetsNameSettings()
    {
        QFETCH(QString, page);
        const std::unique_ptr<QWidget> form = buildPage(page);
        const QList<QWidget *> bound = boundWidgets(form.get());
        QVERIFY(!bound.isEmpty());
        for (const QWidget *widget : bound) {
            const QString name = widget->objectName();
            const KConfigSkeletonItem *item = Options::self()->findItem(name.mid(prefix.size()));
            QVERIFY2(item, qPrintable(name + u" names no setting"_s));
            if (dynamic_cast<const KCoreConfigSkeleton::ItemBool *>(item)) {
                QVERIFY2(qobject_cast<const QCheckBox *>(widget), qPrintable(name));
            } else {
                QVERIFY2(qobject_cast<const QLineEdit *>(widget), qPrintable(name));
            }
        }
    }

    // Each setting is shown once, on one of the two pages.
    void everySettingHasOneWidget()
    {
        const std::unique_ptr<QWidget> configuration = buildPage(u"configuration"_s);
        const std::unique_ptr<QWidget> manager = buildPage(u"manager"_s);
        QStringList names;
        for (const QWidget *widget : boundWidgets(configuration.get()) + boundWidgets(manager.get())) {
            names.append(widget->objectName().mid(prefix.size()));
        }
        const auto items = Options::self()->items();
        for (const KConfigSkeletonItem *item : items) {
            QVERIFY2(names.count(item->name()) == 1, qPrintable(u"%1 widgets for %2"_s.arg(names.count(item->name())).arg(item->name())));
        }
    }

    void whatsThisFollowsTooltip_data()
    {
        pages_data();
    }

    // The page's own tooltips double as What's This texts; the kcfg_ widgets have
    // none of their own, so that the dialog gives them their settings' texts.
    void whatsThisFollowsTooltip()
    {
        QFETCH(QString, page);
        const std::unique_ptr<QWidget> form = buildPage(page);
        const auto widgets = form->findChildren<QWidget *>();
        for (const QWidget *widget : widgets) {
            const QString name = widget->objectName();
            if (name.startsWith(prefix)) {
                QVERIFY2(widget->toolTip().isEmpty() && widget->whatsThis().isEmpty(), qPrintable(name));
            } else {
                QVERIFY2(widget->whatsThis() == widget->toolTip(), qPrintable(name));
            }
        }
    }

    // In the program's dialog every kcfg_ widget shows its setting's texts, and an
    // edit of it is something the dialog would store.
    void dialogBindsEveryWidget()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        KConfigDialog *dialog = TestHelpers::openPreferences(window);
        QVERIFY(dialog);
        QPushButton *apply = dialog->button(QDialogButtonBox::Apply);
        // The pages apply their Default boxes a moment after opening.
        QTest::qWait(300);
        QVERIFY(!apply->isEnabled());

        const QList<QWidget *> bound = boundWidgets(dialog);
        QCOMPARE(bound.size(), Options::self()->items().size());
        for (QWidget *widget : bound) {
            const QString name = widget->objectName();
            const KConfigSkeletonItem *item = Options::self()->findItem(name.mid(prefix.size()));
            QVERIFY2(item, qPrintable(name));
            QCOMPARE(widget->toolTip(), item->toolTip());
            QCOMPARE(widget->whatsThis(), item->whatsThis());

            if (auto *box = qobject_cast<QCheckBox *>(widget)) {
                box->setChecked(!box->isChecked());
                QVERIFY2(apply->isEnabled(), qPrintable(name));
                box->setChecked(!box->isChecked());
            } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                const QString text = edit->text();
                edit->setText(text + u"/edited"_s);
                QVERIFY2(apply->isEnabled(), qPrintable(name));
                edit->setText(text);
            }
            QVERIFY2(!apply->isEnabled(), qPrintable(name));
        }
    }
};

QTEST_MAIN(PreferencesFormTest)
#include "preferencesformtest.moc"
