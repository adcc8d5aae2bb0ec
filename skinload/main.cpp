#include "skinload/frmmain.h"
#include "app/modulemain.h"
#include "desktop/windowhints.h"

int main(int argc, char* argv[]) {
    using Dialmere::SkinLoad::frmMain;
    return runModule<frmMain>(
        argc, argv, QStringLiteral("DMSkinLoad"),
        QStringLiteral("Skin browser of the Dialmere clock."),
        [](QApplication&, frmMain& window) { keepOffTaskbarAndPager(&window); });
}
