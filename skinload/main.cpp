#include "commandline.h"
#include "frmmain.h"
#include "translation.h"
#include "windowhints.h"

#include <QApplication>

using Dialmere::SkinLoad::frmMain;

int main(int argc, char* argv[]) {
    if (const auto code =
            CommandLine::handle(argc, argv, QStringLiteral("DMSkinLoad"),
                                QStringLiteral("Skin browser of the Dialmere clock.")))
        return *code;
    QApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(DIALMERE_DESKTOP_ID));
    Translation::installForSystem();
    frmMain window;
    keepOffTaskbarAndPager(&window);
    window.show();
    return app.exec();
}
