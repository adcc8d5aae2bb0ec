#include "frmmain.h"
#include "translation.h"
#include "windowhints.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Translation::installForSystem();
    frmMain window;
    keepOffTaskbarAndPager(&window);
    window.show();
    return app.exec();
}
