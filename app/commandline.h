// The programs' command line: --help and --version, nothing else. Read before
// any application object exists, so both work without a display.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Dialmere::App {

namespace CommandLine {

// The project's version, "major.minor.patch".
QString version();

struct Outcome {
    bool run = true;  // no argument to act on: the program starts
    int exitCode = 0; // otherwise it ends at once with this code
    QString out;      // text for standard output (help, version)
    QString err;      // text for standard error (a usage error)
};

// What `arguments` (the program's own path first) ask of `program`. An
// unknown option or any plain argument is a usage error, exit code 2.
Outcome parse(const QStringList& arguments, const QString& program, const QString& description);

// For main(): parses argv, prints what there is to print, and gives the exit
// code when the program must end at once.
std::optional<int> handle(int argc, char* argv[], const QString& program,
                          const QString& description);

} // namespace CommandLine

} // namespace Dialmere::App
