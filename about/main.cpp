#include "frmmain.h"
#include "translation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Translation::installForSystem();
    frmMain window;
    window.show();
    return app.exec();
}
