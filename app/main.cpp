// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "askpass.h"
#include "buildinfo.h"
#include "childprocesses.h"
#include "dbusinterface.h"
#include "freedmemory.h"
#include "links.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "quitsignals.h"
#include "secondstart.h"
#include "webmanagerlaunch.h"

#include <KAboutData>
#include <KCrash>
#include <KDBusService>
#include <KLocalizedString>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#ifdef HAVE_FONTCONFIG
#    include <fontconfig/fontconfig.h>
#    include <pthread.h>

#    include <clocale>
#endif

namespace
{
// Reading the font configuration takes milliseconds that the window would wait for
// when it first measures its texts. A second thread reads it while the application
// connects to the display, and Qt then usually finds it read. FcInit() may run on any
// thread; a second caller meanwhile reads a copy of its own and keeps the first.
void readFontConfigurationMeanwhile()
{
#ifdef HAVE_FONTCONFIG
    // fontconfig reads the environment and the locale meanwhile. The application's
    // constructor sets the locale again as it is set here (a character set other
    // than UTF-8 becomes C.UTF-8, which leaves numbers alone), and it takes a desktop
    // launcher's DESKTOP_STARTUP_ID out of the environment: with one, Qt reads the
    // configuration itself, as before.
    if (qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID")) {
        return;
    }
    setlocale(LC_ALL, "");
    pthread_t thread;
    const auto read = [](void *) -> void * {
        FcInit();
        return nullptr;
    };
    if (pthread_create(&thread, nullptr, read, nullptr) == 0) {
        pthread_detach(thread);
    }
#endif
}
}

int main(int argc, char *argv[])
{
    // Started by sudo as its askpass helper: nothing else of the program runs.
    if (const int helperResult = Askpass::runHelperIfAsked(argc); helperResult >= 0) {
        return helperResult;
    }
    QuitSignals::catchSignals();
    readFontConfigurationMeanwhile();
    SecondStart::keepStartupId();
    QApplication app(argc, argv);
    KLocalizedString::setApplicationDomain(QByteArrayLiteral("telvane"));

    KAboutData about(QStringLiteral("telvane"),
                     i18n("Telvane"),
                     QStringLiteral(TELVANE_VERSION_STRING),
                     i18n("Runs the INDI Web Manager and starts or stops the INDI server"),
                     KAboutLicense::GPL_V2,
                     QString(),
                     QString(),
                     QString(Links::projectPage),
                     // Ours, not KDE's: --author and crash reports point here.
                     QString(Links::issuesPage));
    about.setLicense(KAboutLicense::GPL_V2, KAboutLicense::OrLaterVersions);
    about.setOrganizationDomain(QByteArrayLiteral("telvane.org"));
    // Lets the desktop match the window to its desktop entry and icon.
    about.setDesktopFileName(QStringLiteral("org.telvane.Telvane"));
    about.setTranslator(i18nc("NAME OF TRANSLATORS", "Your names"), QString());
    KAboutData::setApplicationData(about);

    QCommandLineParser parser;
    about.setupCommandLine(&parser);
    const QCommandLineOption hidden(QStringLiteral("hidden"), i18n("Start with the window hidden in the tray, or minimised where there is no tray."));
    parser.addOption(hidden);
    parser.process(app);
    about.processCommandLine(&parser);

    KCrash::initialize();

    // A second start hands over to the running program, which comes to the front,
    // and ends with its answer before anything is asked or stopped: 0 for a plain
    // start. It waits a few seconds at most. Without a session bus the program still
    // runs, on its own.
    if (SecondStart::nameTaken()) {
        SecondStart::handOver(app.arguments());
        return app.exec();
    }
    // Two starts at the same moment: the one that loses the name hands over here.
    KDBusService service(KDBusService::Unique | KDBusService::NoExitOnFailure);

    // From here on the program supervises its web manager and everything it starts.
    ChildProcesses::superviseChildren(&app);

    if (isSuperuserName(QString::fromUtf8(qgetenv("USER")))) {
        MessageBox::information(QStringLiteral("message"),
                                i18n("Please do not run Telvane as sudo or root. This is not supported.  It will cause issues and is not good practice"));
        // Nothing has started yet that would have to be stopped.
        if (QuitSignals::quitRequested()) {
            return 0;
        }
    }

    // The service goes in with the window: its start-up waits for answers, and a
    // second start meanwhile must already raise it.
    auto *window = new MainWindow(nullptr, parser.isSet(hidden), &service);
    // Scripts reach the program at /Telvane under the service's name.
    new DBusInterface(window);
    window->show();
    // Start-up leaves much freed memory behind (the form, the fonts, the first answers
    // and checks); once it has settled, that goes back to the system instead of staying
    // with the program all night.
    QTimer::singleShot(std::chrono::seconds(10), &app, &releaseFreedMemory);
    // A signal during the window's start-up ends the event loop at once, and the
    // window stops what it started on the way out, as after the tray's Quit.
    const int result = app.exec();
    delete window;
    return result;
}
