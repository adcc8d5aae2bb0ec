#include "commandline.h"
#include "frmmain.h"
#include "translation.h"

#include <QApplication>

using Dialmere::Alarm::frmMain;

int main(int argc, char* argv[]) {
    if (const auto code =
            CommandLine::handle(argc, argv, QStringLiteral("DMAlarm"),
                                QStringLiteral("The daily alarm of the Dialmere clock.")))
        return *code;
    QApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(DIALMERE_DESKTOP_ID));
    Translation::installForSystem();
    frmMain window;
    // Closing the window ends the program, also when Escape hides it: a
    // dialog hidden that way does not count as the last window closed.
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}
