#include "app/modulemain.h"
#include "settings/frmmain.h"

using namespace Dialmere;

int main(int argc, char* argv[]) {
    using Dialmere::Settings::frmMain;
    return App::runModule<frmMain>(
        argc, argv, QStringLiteral("DMSettings"),
        QStringLiteral("Display and behaviour settings of the Dialmere clock."),
        [](QApplication& app, frmMain& window) {
            // Closing the window ends the program, also when Escape hides it:
            // a dialog hidden that way does not count as the last window closed.
            QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
        });
}
