// The settings store's reader and writer. Any file must read without harm; a
// save followed by a get returns exactly the text saved, every other key
// keeps its text, and QSettings reads the saved file as we do.
// Input: "<section>\x01<key>\x01<text>\x01<file bytes>", or the whole input as
// the file (saving Settings/DateFormat) when it has no such head.
#include "core/store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Dialmere;

namespace {

// Says which promise broke before it stops the run.
void checkAt(bool ok, int line) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_store: check at line %d failed\n", line);
        std::abort();
    }
}
#define check(ok) checkAt((ok), __LINE__)

bool normalised(const QString& path) {
    return path == path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// What QSettings reads from these bytes, by key; only text values count.
void compareWithQSettings(const QByteArray& bytes, const Core::Store::IniDocument& doc) {
    static qint64 serial = 0;
    static const QString file =
        QDir::tempPath() +
        QStringLiteral("/fuzz_store-%1.ini").arg(QCoreApplication::applicationPid());
    {
        QFile f(file);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
        check(f.flush()); // a later flush would set the time to now
        // QSettings keeps what it parsed by file name and re-reads a file only
        // when its size or time changed: a new time every round.
        check(f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + serial++),
                            QFileDevice::FileModificationTime));
    }
    {
        const QSettings s(file, QSettings::IniFormat);
        // QSettings parses a section when a key first needs it, so where two
        // sections could hold the same key ([a] b\c= and [a/b] c=) its answer
        // depends on the order of the questions; listing all keys first
        // parses every section, in the order ours does.
        (void)s.allKeys();
        const QStringList paths = doc.paths();
        for (const QString& path : paths) {
            if (!normalised(path))
                continue;
            const QVariant v = s.value(path);
            if (v.metaType().id() != QMetaType::QString)
                continue; // lists, other types: ours is the text as it stands
            check(v.toString() == doc.value(path));
        }
        // Every text key QSettings finds is ours too (names decode alike),
        // as it stands or with the empty parts that QSettings may drop.
        QSet<QString> ours(paths.cbegin(), paths.cend());
        for (const QString& path : paths)
            ours.insert(path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')));
        const QStringList theirs = s.allKeys();
        for (const QString& key : theirs) {
            if (s.value(key).metaType().id() == QMetaType::QString)
                check(ours.contains(key));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString section = QStringLiteral("Settings");
    QString key = QStringLiteral("DateFormat");
    QString text = QStringLiteral("mmm d, yyyy");
    QByteArray file = input;
    const qsizetype a = input.indexOf('\x01');
    const qsizetype b = a < 0 ? -1 : input.indexOf('\x01', a + 1);
    const qsizetype c = b < 0 ? -1 : input.indexOf('\x01', b + 1);
    if (c >= 0 && c < 1024) {
        section = QString::fromUtf8(input.left(a));
        key = QString::fromUtf8(input.mid(a + 1, b - a - 1));
        // Any UTF-16, lone surrogates included: two bytes a character.
        const QByteArray t = input.mid(b + 1, c - b - 1);
        text = QString(reinterpret_cast<const QChar*>(t.constData()), t.size() / 2);
        file = input.mid(c + 1);
    }

    const Core::Store::IniDocument doc(file);
    const QStringList paths = doc.paths();
    for (const QString& p : paths)
        check(doc.value(p).has_value());

    // Written back unchanged, the file reads the same.
    {
        const Core::Store::IniDocument again(doc.bytes());
        const QStringList againPaths = again.paths();
        check(QSet<QString>(paths.cbegin(), paths.cend()) ==
              QSet<QString>(againPaths.cbegin(), againPaths.cend()));
        for (const QString& p : paths)
            check(again.value(p) == doc.value(p));
    }
    compareWithQSettings(file, doc);

    const QString path = Core::Store::IniDocument::path(section, key);
    Core::Store::IniDocument saved = doc;
    if (!saved.set(path, text)) {
        check(path.isEmpty());
        return 0;
    }
    const QByteArray bytes = saved.bytes();
    const Core::Store::IniDocument read(bytes);
    check(read.value(path) == text);
    QSet<QString> expected(paths.cbegin(), paths.cend());
    expected.insert(path);
    const QStringList readPaths = read.paths();
    check(QSet<QString>(readPaths.cbegin(), readPaths.cend()) == expected);
    for (const QString& p : paths) {
        if (p != path)
            check(read.value(p) == doc.value(p));
    }
    compareWithQSettings(bytes, read);
    return 0;
}
