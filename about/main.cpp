#include "about/frmmain.h"
#include "app/modulemain.h"

int main(int argc, char* argv[]) {
    using Dialmere::About::frmMain;
    return runModule<frmMain>(argc, argv, QStringLiteral("DMAbout"),
                              QStringLiteral("About the Dialmere clock."),
                              [](QApplication&, frmMain&) {});
}
