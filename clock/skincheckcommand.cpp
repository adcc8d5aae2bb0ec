/*
 * Runs the skin check from the command line when argv[1] is "--check-skin": it checks the one skin
 * file given, prints each finding to standard output or the load error to standard error, and
 * returns the exit code. Any other arguments give no value, so the caller goes on to start the
 * clock.
 */
#include "clock/skincheckcommand.h"

#include "skin/skincheck.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace Dialmere::Clock {

std::optional<int> runSkinCheck(int argc, char* argv[]) {
    if (argc < 2 || std::strcmp(argv[1], "--check-skin") != 0)
        return std::nullopt;
    // Exactly one non-empty path must follow the option; none, an empty one or extra arguments are
    // a usage error.
    if (argc != 3 || argv[2][0] == '\0') {
        std::fputs("Dialmere: --check-skin takes one skin file.\n"
                   "Usage: Dialmere --check-skin PATH/TO/skin.ini\n",
                   stderr);
        return 2;
    }
    // Picture plugins are found through the application object; no window
    // system is needed for that.
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const Skins::SkinCheck::Report report = Skins::SkinCheck::check(path);
    if (!report.error.isEmpty()) {
        QTextStream(stderr) << path << ": " << report.error << '\n';
        return 2;
    }
    QTextStream out(stdout);
    for (const Skins::SkinCheck::Finding& f : report.findings)
        out << Skins::SkinCheck::formatFinding(path, f) << '\n';
    // Findings are printed either way; only clean() chooses 0 over 1.
    return report.clean() ? 0 : 1;
}

} // namespace Dialmere::Clock
