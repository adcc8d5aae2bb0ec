/*
 * Runs frmMain as the DMSkinLoad module; the callback given to runModule keeps that window off the
 * taskbar and pager.
 */
#include "app/modulemain.h"
#include "desktop/windowhints.h"
#include "skinload/frmmain.h"

using namespace Dialmere;

int main(int argc, char* argv[]) {
    using Dialmere::SkinLoad::frmMain;
    return App::runModule<frmMain>(
        argc, argv, QStringLiteral("DMSkinLoad"),
        QStringLiteral("Skin browser of the Dialmere clock."),
        [](QApplication&, frmMain& window) { Desktop::keepOffTaskbarAndPager(&window); });
}
