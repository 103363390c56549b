// The floor of Telvane's start-up: an empty main window of a program that loads
// the same libraries, sets the same translation domain and shows itself.
#include <KLocalizedString>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bench window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
