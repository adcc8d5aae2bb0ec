// How a module starts: its arguments first (so --help and --version need no
// display), then the application, tied to the installed desktop entry and
// speaking the user's language, and its one window until the program ends.
// Only a program's main() includes this: DIALMERE_DESKTOP_ID is the program's.
#pragma once

#include "app/commandline.h"
#include "app/translation.h"

#include <QApplication>
#include <QString>

namespace Dialmere::App {

template <typename Window, typename Prepare>
int runModule(int argc, char* argv[], const QString& name, const QString& description,
              Prepare prepare) {
    if (const auto code = CommandLine::handle(argc, argv, name, description))
        return *code;
    QApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral(DIALMERE_DESKTOP_ID));
    Translation::installForSystem();
    Window window;
    prepare(app, window);
    window.show();
    return app.exec();
}

} // namespace Dialmere::App
