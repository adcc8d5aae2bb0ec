/*
 * Builds the paths of the companion programs in a modules folder beside the executable and starts
 * programs without waiting for them. Choosing a date and time settings tool matches the desktop
 * names in XDG_CURRENT_DESKTOP against a fixed table. Starting programs and showing message boxes
 * both go through App::Seams. When a program cannot be started, the user is told in a message box
 * and the caller gets false.
 */
#include "clock/menucommands.h"

#include "app/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Dialmere::Clock {

namespace MenuCommands {

QString moduleFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/modules");
}

QString modulePath(const QString& program) {
    // For program "foo" this gives "<application directory>/modules/foo", with ".exe" added on
    // Windows.
    QString path = moduleFolder() + QLatin1Char('/') + program;
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

bool startProgram(QWidget* parent, const QString& path, const QString& name) {
    if (App::Seams::processes().startDetached(path, {}))
        return true;
    // An empty path has no file to name, so it gets a text of its own instead of a quoted path.
    const QString where =
        path.isEmpty()
            ? QCoreApplication::translate("MenuCommands", "No program file is stored for it.")
            : QCoreApplication::translate("MenuCommands", "The program \"%1\" is missing or "
                                                          "cannot be run.")
                  .arg(QDir::toNativeSeparators(path));
    App::Seams::messages().tell(
        parent, QMessageBox::Warning, QStringLiteral("Dialmere"),
        QCoreApplication::translate("MenuCommands", "%1 cannot be started.\n\n%2")
            .arg(name, where));
    return false;
}

QList<Tool> dateTimeTools() {
    return {
        {QStringLiteral("gnome-control-center"),
         {QStringLiteral("datetime")},
         {QStringLiteral("GNOME"), QStringLiteral("UNITY"), QStringLiteral("BUDGIE")}},
        {QStringLiteral("cinnamon-settings"),
         {QStringLiteral("calendar")},
         {QStringLiteral("X-CINNAMON"), QStringLiteral("CINNAMON")}},
        {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_clock")}, {QStringLiteral("KDE")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("clock")}, {QStringLiteral("KDE")}},
        {QStringLiteral("xfce4-datetime-settings"), {}, {QStringLiteral("XFCE")}},
        {QStringLiteral("mate-time-admin"), {}, {QStringLiteral("MATE")}},
        {QStringLiteral("time-admin"),
         {},
         {QStringLiteral("XFCE"), QStringLiteral("MATE"), QStringLiteral("LXDE")}},
    };
}

Tool findDateTimeTool(const QString& desktop, const std::function<QString(const QString&)>& find) {
    // Upper-cased to match the table's upper-case names; for example "ubuntu:GNOME" becomes UBUNTU
    // and GNOME, and empty parts from "::" are dropped.
    const QStringList current = desktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    Tool fallback;
    // The table's order decides: the first installed tool whose desktop matches is returned at
    // once, so kcmshell6 wins over kcmshell5 on KDE when both are installed.
    for (const Tool& tool : dateTimeTools()) {
        const QString path = find(tool.program);
        if (path.isEmpty())
            continue;
        Tool found = tool;
        // Only the program is swapped for the full path that find gave; the arguments and desktops
        // are kept.
        found.program = path;
        for (const QString& d : current) {
            if (tool.desktops.contains(d))
                return found;
        }
        // Only the first installed tool is kept as the fallback, so later installed tools cannot
        // replace it.
        if (fallback.program.isEmpty())
            fallback = found;
    }
    return fallback;
}

bool openDateTimeSettings(QWidget* parent) {
    const Tool tool =
        findDateTimeTool(QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")),
                         [](const QString& p) { return QStandardPaths::findExecutable(p); });
    // An empty program means no tool is installed, and nothing is started.
    if (!tool.program.isEmpty() &&
        App::Seams::processes().startDetached(tool.program, tool.arguments))
        return true;
    const QString text =
        tool.program.isEmpty()
            ? QCoreApplication::translate(
                  "MenuCommands", "No date and time settings were found on this desktop.\n\n"
                                  "Set the time with your system's own settings.")
            : QCoreApplication::translate("MenuCommands",
                                          "The date and time settings \"%1\" cannot be started.")
                  .arg(tool.program);
    App::Seams::messages().tell(parent, QMessageBox::Information,
                                QCoreApplication::translate("MenuCommands", "Set Time"), text);
    return false;
}

} // namespace MenuCommands

} // namespace Dialmere::Clock
