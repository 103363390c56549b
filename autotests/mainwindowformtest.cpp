#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QTest>

class MainWindowFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheForm()
    {
        QMainWindow window;
        Ui::MainWindow ui;
        ui.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    }
};

QTEST_MAIN(MainWindowFormTest)
#include "mainwindowformtest.moc"
