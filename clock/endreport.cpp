/*
 * Builds the end message, writes it to the error output, keeps it as a note in the cache folder
 * and, when someone is there, opens a box. The next start reads the note back once through
 * takeEarlierNote.
 */
#include "clock/endreport.h"

#include "app/seams.h"
#include "core/safefile.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace Dialmere::Clock {

namespace EndReport {

namespace {
// A note is a few lines; anything larger at its place is not ours.
constexpr qint64 MaxNoteBytes = 4096;
} // namespace

QString notePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/dialmere/unstored-at-end.txt");
}

QString text(Unstored what) {
    // When nothing is unstored the text is empty, which report takes as nothing to tell.
    if (!what.any())
        return QString();
    const QString file = QDir::toNativeSeparators(Core::Store::filePath());
    // Three texts cover the three non-empty combinations; the last is reached only with place
    // alone.
    if (what.modules && what.place)
        return QCoreApplication::translate(
                   "EndReport", "Your module list and the clock's place could not be stored in\n%1")
            .arg(file);
    if (what.modules)
        return QCoreApplication::translate("EndReport",
                                           "Your module list could not be stored in\n%1")
            .arg(file);
    return QCoreApplication::translate("EndReport", "The clock's place could not be stored in\n%1")
        .arg(file);
}

QWidget* report(Unstored what, bool personThere) {
    const QString message = text(what);
    if (message.isEmpty())
        return nullptr;
    // simplified() folds the message's line break into a space, so the error output gets one line.
    std::fprintf(stderr, "Dialmere: %s\n", message.simplified().toLocal8Bit().constData());
    // For the next start; a cache folder that cannot be written either only
    // leaves the line above.
    const QString path = notePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the note only on commit, so a failed write leaves no half-written note.
    QSaveFile note(path);
    if (note.open(QIODevice::WriteOnly)) {
        note.write(message.toUtf8());
        note.commit();
    }
    if (!personThere)
        return nullptr;
    return App::Seams::messages().tell(nullptr, QMessageBox::Warning, QStringLiteral("Dialmere"),
                                       message);
}

QString takeEarlierNote() {
    const QString path = notePath();
    QByteArray bytes;
    const Core::FileRead read = Core::readRegularFile(path, MaxNoteBytes, bytes);
    // The note is removed only after a full read of a regular file; an empty one is removed but
    // gives no text. Any other result leaves the file in place and returns empty.
    if (read == Core::FileRead::Absent)
        return QString();
    if (read == Core::FileRead::Ok)
        QFile::remove(path);
    if (read != Core::FileRead::Ok || bytes.isEmpty())
        return QString();
    const QString earlier = QString::fromUtf8(bytes);
    return QCoreApplication::translate("EndReport", "When Dialmere last ended:\n%1").arg(earlier);
}

} // namespace EndReport

} // namespace Dialmere::Clock
