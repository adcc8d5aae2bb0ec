#include "alarm/frmmain.h"
#include "app/modulemain.h"

using namespace Dialmere;

int main(int argc, char* argv[]) {
    using Dialmere::Alarm::frmMain;
    return App::runModule<frmMain>(argc, argv, QStringLiteral("DMAlarm"),
                                   QStringLiteral("The daily alarm of the Dialmere clock."),
                                   [](QApplication& app, frmMain& window) {
                                       // Closing the window ends the program, also when Escape
                                       // hides it: a dialog hidden that way does not count as the
                                       // last window closed.
                                       QObject::connect(&window, &QDialog::finished, &app,
                                                        &QCoreApplication::quit);
                                   });
}
