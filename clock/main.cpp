#include "app/commandline.h"
#include "app/keysignal.h"
#include "app/keysignalreceiver.h"
#include "app/translation.h"
#include "clock/frmmain.h"
#include "clock/skincheckcommand.h"
#include "desktop/platformchoice.h"
#include "desktop/quitsignals.h"

#include <QApplication>
#include <QSessionManager>

using namespace Dialmere;

using Dialmere::Clock::frmMain;

int main(int argc, char* argv[]) {
    if (const auto code = Clock::runSkinCheck(argc, argv))
        return *code;
    if (const auto code =
            App::CommandLine::handle(argc, argv, QStringLiteral("Dialmere"),
                                     QStringLiteral("A skinnable desktop clock. Started "
                                                    "while it runs, it brings the running "
                                                    "clock to the front.\n\n"
                                                    "Dialmere --check-skin PATH/TO/skin.ini "
                                                    "checks a skin file and prints what the "
                                                    "clock would not show as meant.")))
        return *code;
    // XWayland where it is there: only X11 lets the clock place and shape itself.
    Desktop::applyPlatformChoice();
    // The tick repaints a caption of a few hundred pixels: sent through the X
    // connection it needs no shared-memory segment and no completion event
    // to wait for, which would wake the clock twice more each second. Qt
    // chooses per connection, not per window; the face, the one big picture,
    // goes over the connection once per skin load. The programs the clock
    // starts choose for themselves.
    const bool ownShmChoice = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (ownShmChoice)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (ownShmChoice)
        qunsetenv("QT_XCB_NO_MITSHM");
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(DIALMERE_DESKTOP_ID));
    App::Translation::installForSystem();
    // The clock ends only through its quit path (Quit, F10, the close box, a
    // skin load given up), never because its window is hidden while a
    // message box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    frmMain window;
    QApplication::setWindowIcon(window.windowIcon());
    // Listening before the skin load: an F2 from DMSkinLoad during the
    // first-start wait reaches a clock that is already loading (and ignores it).
    // One clock at a time: a second one would stand on the first and store
    // its place over the first one's.
    if (!window.keySignals()->listen() && window.keySignals()->otherClockAnswered()) {
        App::KeySignal::bringToFront();
        return 0;
    }
    // A polite kill and the end of the desktop session end the clock as Quit
    // does, with everything stored.
    Desktop::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &Desktop::QuitSignals::received, &window, &frmMain::quitProgram);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager& manager) {
                         // The next session starts the clock from its autostart
                         // entry, if the user wants it; a restart by the
                         // session manager would bring arguments it rejects.
                         manager.setRestartHint(QSessionManager::RestartNever);
                         window.quitProgram();
                     });
    if (!window.start())
        return 0;
    return app.exec();
}
