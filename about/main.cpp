/*
 * Runs frmMain as the DMAbout program through App::runModule; the setup callback adds nothing.
 */
#include "about/frmmain.h"
#include "app/modulemain.h"

using namespace Dialmere;

int main(int argc, char* argv[]) {
    using Dialmere::About::frmMain;
    return App::runModule<frmMain>(argc, argv, QStringLiteral("DMAbout"),
                                   QStringLiteral("About the Dialmere clock."),
                                   [](QApplication&, frmMain&) {});
}
