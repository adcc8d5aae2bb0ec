// How a module starts: its arguments first (so --help and --version need no
// display), then the application, tied to the installed desktop entry and
// speaking the user's language, and its one window until the program ends.
// Only a program's main() includes this: DIALMERE_DESKTOP_ID is the program's.
#pragma once

#include "app/commandline.h"
#include "app/translation.h"
#include "desktop/windowstate.h"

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
    Desktop::WindowState* state = Desktop::WindowState::of(&window);
    // Started by a clock that is kept above the others: kept above too, or
    // the clock would cover it.
    if (qgetenv("DIALMERE_KEEP_ABOVE") == "1")
        state->setAbove(true);
    state->show();
    // The user asked for this window: it takes the keyboard once the window
    // manager has it.
    state->activate();
    return app.exec();
}

} // namespace Dialmere::App
