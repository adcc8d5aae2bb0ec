#include "app/commandline.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace Dialmere::App {

namespace CommandLine {

QString version() {
    return QStringLiteral("%1.%2.%3")
        .arg(DIALMERE_VERSION_MAJOR)
        .arg(DIALMERE_VERSION_MINOR)
        .arg(DIALMERE_VERSION_PATCH);
}

Outcome parse(const QStringList& arguments, const QString& program, const QString& description) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // "-platform" is one unknown word, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Our own options rather than addHelpOption(): that one also offers
    // --help-all with Qt's options, which these programs do not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption ver({QStringLiteral("v"), QStringLiteral("version")},
                                 QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(ver);

    // Without an application object the parser does not know the program's
    // name; its placeholder is replaced by the command as it was started (the
    // launcher starts the clock as "dialmere"), else by the program's name.
    const QString started =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    const QString command = started.isEmpty() ? program : started;
    const QString usage = parser.helpText().replace(QLatin1String("<executable_name>"), command);
    const QString usageLine = usage.section(QLatin1Char('\n'), 0, 0);

    Outcome o;
    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        o.run = false;
        o.exitCode = 2;
        o.err = QStringLiteral("%1: %2\n%3\nTry '%1 --help' for more information.\n")
                    .arg(command, error, usageLine);
    } else if (parser.isSet(help)) {
        o.run = false;
        o.out = usage;
    } else if (parser.isSet(ver)) {
        o.run = false;
        o.out = program + QLatin1Char(' ') + version() + QLatin1Char('\n');
    }
    return o;
}

std::optional<int> handle(int argc, char* argv[], const QString& program,
                          const QString& description) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const Outcome o = parse(arguments, program, description);
    if (!o.out.isEmpty())
        std::fputs(o.out.toLocal8Bit().constData(), stdout);
    if (!o.err.isEmpty())
        std::fputs(o.err.toLocal8Bit().constData(), stderr);
    if (o.run)
        return std::nullopt;
    return o.exitCode;
}

} // namespace CommandLine

} // namespace Dialmere::App
