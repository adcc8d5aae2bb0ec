#include "frmmain.h"
#include "windowhints.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(DIALMERE_DESKTOP_ID));
    frmMain window;
    keepOffTaskbarAndPager(&window);
    window.show();
    return app.exec();
}
