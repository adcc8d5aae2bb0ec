#include "core/store.h"

#include "core/safefile.h"

#include "core/conversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialmere::Core {
#endif

namespace Store {

// ---------------------------------------------------------------------------
// The INI form. The reader follows QSettings' own reading step by step, so a
// file means the same to both; the writer writes what QSettings writes for a
// text value.

namespace {

enum CharTrait { Space = 1, Special = 2 };

int charTrait(char c) {
    switch (c) {
    case '\t':
    case ' ':
        return Space;
    case '\n':
    case '\r':
        return Space | Special;
    case '"':
    case ';':
    case '=':
    case '\\':
        return Special;
    default:
        return 0;
    }
}

// One logical line from `pos`: a line ends at an unquoted line break or
// semicolon, a backslash takes the next character with it, and comment lines
// are skipped. False at the end of the data.
bool readLine(const QByteArray& data, qsizetype& pos, qsizetype& start, qsizetype& length,
              qsizetype& equals) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < size && (charTrait(data[start]) & Space))
        ++start;
    qsizetype i = start;
    while (i < size) {
        char c = data[i];
        while (!(charTrait(c) & Special)) {
            if (++i == size)
                goto done;
            c = data[i];
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char e = data[i++];
                if (i < size) {
                    const char e2 = data[i];
                    if ((e == '\n' && e2 == '\r') || (e == '\r' && e2 == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && (charTrait(data[i]) & Space))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    length = i - start;
    return length > 0;
}

// A section or key name: %XX and %UXXXX stand for one character, a
// backslash for '/'.
QString unescapeName(const QByteArray& raw) {
    const QString s = QString::fromUtf8(raw);
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char16_t c = s[i].unicode();
        if (c == u'\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != u'%' || i == s.size() - 1) {
            out += QChar(c);
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (s[i + 1] == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        if (first + digits > s.size()) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        const ushort code = QStringView(s).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

void escapeName(const QString& name, QByteArray& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : name) {
        uint c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c / 16];
            out += hex[c % 16];
        } else {
            out += "%U";
            out += hex[(c >> 12) & 15];
            out += hex[(c >> 8) & 15];
            out += hex[(c >> 4) & 15];
            out += hex[c & 15];
        }
    }
}

void chopBlanks(QString& s, qsizetype limit) {
    qsizetype n = s.size() - 1;
    while (n >= limit && (s[n] == QLatin1Char(' ') || s[n] == QLatin1Char('\t')))
        s.truncate(n--);
}

// The text of a value's bytes, with QSettings' quoting and escapes undone.
// QSettings would split an unquoted comma into a list; such a value was typed
// by hand ("DateFormat=mmm d, yyyy") and means the text as it stands, so a
// comma is kept as an ordinary character.
QString unescapeValue(const QByteArray& str) {
    QString result;
    bool inQuotes = false;
    bool quoted = false;
    char16_t code = 0;
    qsizetype i = 0;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    qsizetype chopLimit = 0;
    const qsizetype size = str.size();

skipSpaces:
    while (i < size && (str[i] == ' ' || str[i] == '\t'))
        ++i;
normal:
    chopLimit = result.size();
    while (i < size) {
        switch (str[i]) {
        case '\\': {
            ++i;
            if (i >= size)
                goto end;
            const char e = str[i++];
            static const char codes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            for (const auto& pair : codes) {
                if (e == pair[0]) {
                    result += QLatin1Char(pair[1]);
                    goto normal;
                }
            }
            if (e == 'x') {
                code = 0;
                if (i >= size)
                    goto end;
                const char h = str[i];
                if ((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))
                    goto hexEscape;
            } else if (e >= '0' && e <= '7') {
                code = char16_t(e - '0');
                goto octEscape;
            } else if (e == '\n' || e == '\r') {
                if (i < size) {
                    const char e2 = str[i];
                    if ((e2 == '\n' || e2 == '\r') && e2 != e)
                        ++i;
                }
            }
            // any other escaped character is dropped
            chopLimit = result.size();
            break;
        }
        case '"':
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                goto skipSpaces;
            break;
        default: {
            // Runs end where QSettings ends them (also at a comma), so that a
            // broken UTF-8 sequence decodes exactly as it does there.
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',')
                ++j;
            result += fromUtf8(QByteArrayView(str).sliced(i, j - i));
            i = j;
        }
        }
    }
    if (!quoted)
        chopBlanks(result, chopLimit);
    goto end;

hexEscape:
    while (i < size) {
        char h = str[i];
        if (h >= 'a')
            h = char(h - ('a' - 'A'));
        if (h >= '0' && h <= '9')
            code = char16_t((code << 4) + (h - '0'));
        else if (h >= 'A' && h <= 'F')
            code = char16_t((code << 4) + (h - 'A' + 10));
        else
            break;
        ++i;
    }
    result += QChar(code);
    if (i < size)
        goto normal;
    goto end;

octEscape:
    while (i < size && str[i] >= '0' && str[i] <= '7') {
        code = char16_t((code << 3) + (str[i] - '0'));
        ++i;
    }
    result += QChar(code);
    if (i < size)
        goto normal;

end:
    return result;
}

// The text a stored value stands for, after QSettings' '@' forms: "@@" is an
// escaped '@', @String(...) a text holding NUL characters. Other types
// (@Variant, @ByteArray, ...) only come from foreign writers; their text is
// what stands inside, or the form itself.
QString textOfValue(const QByteArray& raw) {
    const QString s = unescapeValue(raw);
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@String(")))
            return s.sliced(8).chopped(1);
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return s.sliced(11).chopped(1);
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A text as QSettings writes it: '@' forms, quotes where a comma, semicolon,
// equals sign or outer blank would otherwise be lost, and backslash escapes.
// Beyond QSettings, a lone surrogate (no UTF-8 form) is written as \x escape.
QByteArray escapeValue(QString text) {
    if (text.contains(QChar(u'\0')))
        text = QLatin1String("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    QByteArray out;
    out.reserve(text.size() + 8);
    bool quotes = false;
    bool escapeNextIfDigit = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=')
            quotes = true;
        if (escapeNextIfDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else if (c < 0x80) {
                out += char(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                out += QStringView(text).sliced(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else {
                out += QStringView(text).sliced(i, 1).toUtf8();
            }
        }
    }
    if (quotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// Whether a value's bytes, written back as "key=<raw>" and a line break, read
// as they did: not when they end inside quotes, in a lone backslash (only at
// the very end of a file) or in an escaped line break, which would swallow
// the next line.
bool closesItsLine(const QByteArray& raw) {
    // An escaped line break at the end (its line ended at a second one) would
    // take our "\n" with it as one escaped "\r\n".
    if (raw.endsWith('\r') || raw.endsWith('\n'))
        return false;
    bool inQuotes = false;
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = raw[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '\\') {
            if (i + 1 >= n)
                return false;
            ++i;
        }
    }
    return !inQuotes;
}

} // namespace

QString IniDocument::path(const QString& section, const QString& key) {
    return (section + QLatin1Char('/') + key).split(QLatin1Char('/'), Qt::SkipEmptyParts).join('/');
}

IniDocument::IniDocument(const QByteArray& input) {
    QByteArray data = input;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    // The lines of each section, in QSettings' order: sections sorted by
    // name, a repeated section's lines appended to its first.
    struct Chunk {
        QByteArray data;
        qint64 order = 0; // where the section first appears
    };
    QMap<QString, Chunk> chunks;
    qint64 sections = 0;
    QString current;
    qsizetype currentStart = 0;
    qsizetype pos = 0, start = 0, length = 0, equals = 0;
    auto flush = [&](qsizetype end) {
        auto it = chunks.find(current);
        if (it == chunks.end())
            it = chunks.insert(current, Chunk{QByteArray(), sections++});
        if (!it->data.isEmpty())
            it->data += '\n';
        it->data += data.mid(currentStart, end - currentStart);
    };
    while (readLine(data, pos, start, length, equals)) {
        if (data[start] != '[')
            continue;
        flush(start);
        const QByteArray line = data.mid(start, length);
        const qsizetype close = line.indexOf(']');
        const QByteArray name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            current.clear();
        } else {
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                current = QString::fromLatin1(name.mid(1));
            else
                current = unescapeName(name);
            current += QLatin1Char('/');
        }
        currentStart = pos;
    }
    flush(data.size());

    for (auto it = chunks.cbegin(); it != chunks.cend(); ++it) {
        const QByteArray& chunk = it->data;
        qsizetype p = 0;
        qint64 line = 0;
        while (readLine(chunk, p, start, length, equals)) {
            if (equals < 0)
                continue;
            const QString key = it.key() + unescapeName(chunk.mid(start, equals - start).trimmed());
            Entry entry;
            entry.raw = chunk.mid(equals + 1, start + length - equals - 1);
            entry.reusable = closesItsLine(entry.raw);
            entry.text = textOfValue(entry.raw);
            entry.position = (it->order << 32) + line++;
            const auto old = m_entries.constFind(key);
            if (old != m_entries.cend())
                entry.position = std::min(entry.position, old->position);
            m_entries.insert(key, std::move(entry));
        }
    }
    m_next = sections << 32;
}

std::optional<QString> IniDocument::value(const QString& path) const {
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->text;
}

QStringList IniDocument::paths() const {
    return m_entries.keys();
}

bool IniDocument::set(const QString& path, const QString& text) {
    if (path.isEmpty())
        return false;
    auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        it = m_entries.insert(path, Entry());
        it->position = m_next++;
    }
    it->raw.clear();
    it->reusable = false;
    it->text = text;
    return true;
}

QByteArray IniDocument::bytes() const {
    // A key goes into the section named by its path up to the last '/', so
    // the key itself never holds a backslash (which could take the '=' with
    // it); keys without '/' go into [General]. Sections and keys keep the
    // order of the file, new ones come last.
    struct Line {
        qint64 place; // that of its section: the place of its first key
        qint64 position;
        QString section; // "G" for [General], else "S" and the section name
        QString key;
        const Entry* entry;
    };
    QList<Line> lines;
    lines.reserve(m_entries.size());
    QHash<QString, qint64> place;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const QString& path = it.key();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        Line line{0, it->position,
                  slash < 0 ? QStringLiteral("G") : QLatin1Char('S') + path.left(slash),
                  slash < 0 ? path : path.mid(slash + 1), &*it};
        auto p = place.find(line.section);
        if (p == place.end())
            place.insert(line.section, line.position);
        else if (line.position < *p)
            *p = line.position;
        lines.append(std::move(line));
    }
    for (Line& line : lines)
        line.place = place.value(line.section);
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.place != b.place ? a.place < b.place : a.position < b.position;
    });

    QByteArray out;
    const QString* section = nullptr;
    for (const Line& line : lines) {
        if (!section || *section != line.section) {
            if (section)
                out += '\n';
            section = &line.section;
            if (line.section == QLatin1String("G")) {
                out += "[General]\n";
            } else {
                // An empty name ("[]") stands for paths that start with '/'.
                QByteArray name;
                escapeName(line.section.sliced(1), name);
                out += '[';
                if (name.compare("general", Qt::CaseInsensitive) == 0)
                    out += '%';
                out += name;
                out += "]\n";
            }
        }
        escapeName(line.key, out);
        out += '=';
        out += line.entry->reusable ? line.entry->raw : escapeValue(line.entry->text);
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------
// The file

namespace {

// How long a save waits for the lock while the program holding it shows no
// progress (neither the store nor the lock changes). A save holds the lock for
// about a millisecond; others saving at the same time only make it wait.
constexpr int kStallMs = 3000;

// What tells one version of the store's file from another without reading it:
// an atomic replace makes a new inode, a change in place moves the change time.
struct Stamp {
    bool valid = false;
    bool absent = false; // no file at the path
    quint64 device = 0, inode = 0;
    qint64 size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const Stamp& o) const {
        return valid && o.valid && device == o.device && inode == o.inode && size == o.size &&
               mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
};

struct State {
    bool cached = false;
    QByteArray bytes; // the file at the last parse
    IniDocument document;
    // The file's stamp, taken before the read that gave `bytes`, and whether
    // that stamp may stand for the bytes (see settled()).
    Stamp stamp;
    bool trusted = false;
    bool leftoversChecked = false;
};

State& state() {
    static State s;
    return s;
}

QMutex& mutex() {
    static QMutex m;
    return m;
}

enum class ReadResult { Ok, Absent, Failed, Refused };

Stamp stampOf(const QString& path) {
    Stamp stamp;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        stamp.absent = errno == ENOENT || errno == ENOTDIR;
        return stamp;
    }
    if (!S_ISREG(st.st_mode))
        return stamp;
    stamp.valid = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#else
    Q_UNUSED(path); // no inode or change time to go by: read every time
#endif
    return stamp;
}

// Whether a file with `stamp` can no longer change without changing its
// stamp: a write in place within the same tick of the file system's clock
// keeps the times, so a file changed that recently is read again. File
// systems that keep whole seconds get a margin of two.
bool settled(const Stamp& stamp) {
    if (!stamp.valid)
        return false;
    const qint64 latest = std::max(stamp.mtimeNs, stamp.ctimeNs);
    const qint64 marginNs =
        latest % 1000000000 == 0 ? qint64(2100) * 1000000 : qint64(20) * 1000000;
    return latest + marginNs < QDateTime::currentMSecsSinceEpoch() * 1000000;
}

// Says once per program and cause why the store is not read, so a clock that
// reads the store every minute does not fill a log.
void complain(const QString& path, const char* why) {
    static QList<QByteArray> said;
    const QByteArray key = QByteArray(why) + '\0' + QFile::encodeName(path);
    if (said.contains(key))
        return;
    said.append(key);
    std::fprintf(stderr,
                 "Dialmere: the settings file %s %s; the settings read as their defaults and "
                 "nothing can be saved until it is mended.\n",
                 QFile::encodeName(QDir::toNativeSeparators(path)).constData(), why);
}

// The store's bytes, but only from a regular file (after following links) of
// at most MaxFileSize bytes.
ReadResult readFile(const QString& path, QByteArray& bytes) {
    switch (readRegularFile(path, MaxFileSize, bytes)) {
    case FileRead::Ok:
        return ReadResult::Ok;
    case FileRead::Absent:
        return ReadResult::Absent;
    case FileRead::NotRegular:
        if (QFileInfo(path).isDir())
            return ReadResult::Failed;
        complain(path, "is not a regular file");
        return ReadResult::Refused;
    case FileRead::TooLarge:
        complain(path, "is larger than 4 MiB");
        return ReadResult::Refused;
    case FileRead::Failed:
        break;
    }
    return ReadResult::Failed;
}

// What changes while other programs make progress with their saves: the
// store file and the lock file (each holder makes a new one).
QByteArray progressMark(const QString& path, const QString& lockPath) {
    QByteArray mark;
#ifdef Q_OS_UNIX
    for (const QString& p : {path, lockPath}) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) == 0)
            mark += QByteArray::number(qulonglong(st.st_ino)) + ':' +
                    QByteArray::number(qlonglong(st.st_size)) + ':' +
                    QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ';';
        else
            mark += "-;";
    }
#else
    for (const QString& p : {path, lockPath}) {
        const QFileInfo info(p);
        mark += QByteArray::number(info.size()) + ':' +
                QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ';';
        QByteArray head;
        if (readRegularFile(p, MaxFileSize, head) == FileRead::Ok)
            mark += head.left(256);
    }
#endif
    return mark;
}

// The store's lock: the lock file QSettings and QLockFile use, in their form
// (process id, program, host, machine and boot ids), so that each side sees
// the other's. We make it ourselves without QLockFile's flush to disk (a lock
// file needs none: it means nothing after a crash), and turn to QLockFile only
// for a lock that looks left behind, as QLockFile takes one over safely.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
#ifdef Q_OS_UNIX
        if (!m_own.isEmpty())
            ::unlink(m_own.constData());
#endif
    }

    // Waits as long as the writers ahead of us make progress. A lock left by
    // a killed program is taken over at once.
    bool acquire(const QString& path, const QString& lockPath) {
        QByteArray mark;
        QElapsedTimer stalled;
        int pause = 100; // microseconds
        for (;;) {
            const Try own = tryOwn(lockPath);
            if (own == Try::Locked)
                return true;
            if (own == Try::Failed)
                return false;
            auto qt = std::make_unique<QLockFile>(lockPath);
            if (qt->tryLock(0)) {
                m_qt = std::move(qt);
                return true;
            }
            if (qt->error() != QLockFile::LockFailedError)
                return false;
            const QByteArray now = progressMark(path, lockPath);
            if (!stalled.isValid() || now != mark) {
                mark = now;
                stalled.start();
                pause = 100;
            } else if (stalled.elapsed() > kStallMs) {
                return false;
            }
            // A save holds the lock for about a millisecond: while the others
            // move on, look again soon, at a moment of our own; while nothing
            // moves, a little later each time.
            QThread::usleep(ulong(pause + QRandomGenerator::global()->bounded(400)));
            pause = std::min(pause * 2, 20000);
        }
    }

private:
    enum class Try { Locked, Busy, Failed };

    Try tryOwn(const QString& lockPath) {
#ifdef Q_OS_UNIX
        const QByteArray name = QFile::encodeName(lockPath);
        // Written whole under a name of our own, then linked into place: a
        // program killed between creating the lock and filling it would
        // leave an empty lock that no one can tell from a live one.
        const QByteArray scratch =
            name + '.' + QByteArray::number(QCoreApplication::applicationPid());
        const int fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return Try::Failed;
        static const QByteArray info = [] {
            char host[256] = {};
            ::gethostname(host, sizeof host - 1);
            return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                   QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                   QByteArray(host) + '\n' + QSysInfo::machineUniqueId() + '\n' +
                   QSysInfo::bootUniqueId() + '\n';
        }();
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        if (!written) {
            ::unlink(scratch.constData());
            return Try::Failed;
        }
        const int linked = ::link(scratch.constData(), name.constData());
        const int error = errno;
        ::unlink(scratch.constData());
        if (linked != 0 && error == EEXIST)
            return Try::Busy;
        if (linked != 0) {
            // A file system without hard links: create it in one step instead.
            const int direct =
                ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (direct < 0)
                return errno == EEXIST ? Try::Busy : Try::Failed;
            const bool whole =
                ::write(direct, info.constData(), size_t(info.size())) == info.size();
            ::close(direct);
            if (!whole) {
                ::unlink(name.constData());
                return Try::Failed;
            }
        }
        m_own = name;
        return Try::Locked;
#else
        Q_UNUSED(lockPath);
        return Try::Busy; // QLockFile does it all
#endif
    }

    QByteArray m_own;                // our own lock file, while we hold it
    std::unique_ptr<QLockFile> m_qt; // or QLockFile's, after a takeover
};

// Parses the file's bytes only when they differ from the last parse.
void adopt(State& st, const QByteArray& bytes) {
    if (!st.cached || st.bytes != bytes) {
        st.document = IniDocument(bytes);
        st.bytes = bytes;
        st.cached = true;
    }
}

// Brings the parsed store up to the file. The file is opened only when its
// stamp has changed since the last read, or when it changed too recently for
// the stamp to tell (settled()).
ReadResult refreshLocked(const QString& path) {
    State& st = state();
    const Stamp stamp = stampOf(path); // before the read: a later change shows next time
    if (st.cached && st.trusted && stamp == st.stamp)
        return ReadResult::Ok;
    QByteArray bytes;
    const ReadResult result = stamp.absent ? ReadResult::Absent : readFile(path, bytes);
    if (result != ReadResult::Ok) {
        st.cached = false;
        st.trusted = false;
        return result;
    }
    adopt(st, bytes);
    st.stamp = stamp;
    st.trusted = settled(stamp);
    return result;
}

bool saveLocked(const QString& section, const KeyTexts& values) {
    State& st = state();
    if (values.isEmpty())
        return true;
    QStringList paths;
    for (const auto& [key, text] : values) {
        const QString p = IniDocument::path(section, key);
        if (QString(key).remove(QLatin1Char('/')).isEmpty() || p.isEmpty())
            return false;
        paths.append(p);
    }
    const QString path = filePath();
    // Saving what is already stored needs neither the lock nor a write: the
    // clock saves its version and place at every start and close.
    const auto unchanged = [&] {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (st.document.value(paths[i]) != values[i].second)
                return false;
        }
        return true;
    };
    if (refreshLocked(path) == ReadResult::Ok && unchanged())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;

    // The same lock QSettings takes, so that every writer of the file waits
    // for the others; under it the file on disk is the truth we merge into.
    const QString lockPath = path + QLatin1String(".lock");
    StoreLock lock;
    if (!lock.acquire(path, lockPath))
        return false;
    QByteArray current;
    switch (readFile(path, current)) {
    case ReadResult::Failed:
    case ReadResult::Refused:
        return false; // never replace a file we could not read whole
    case ReadResult::Absent:
        current.clear();
        break;
    case ReadResult::Ok:
        break;
    }
    adopt(st, current);
    st.trusted = false;

    if (unchanged())
        return true;

    // Changed in place (no copy of a large store); forgotten again below
    // when the file could not be replaced.
    for (qsizetype i = 0; i < values.size(); ++i)
        st.document.set(paths[i], values[i].second);
    st.cached = false;
    const QByteArray bytes = st.document.bytes();

    // Written beside the store, flushed to disk and renamed over it: a crash
    // at any moment leaves the old file or the new one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        return false;
    st.bytes = bytes;
    st.cached = true;
    // Still under the lock: the file now at the path is the one just written.
    st.stamp = stampOf(path);
    st.trusted = settled(st.stamp);
    return true;
}

void removeLeftoversLocked() {
    State& st = state();
    if (st.leftoversChecked)
        return;
    st.leftoversChecked = true;
    removeLeftovers();
}

} // namespace

QString filePath() {
    // QSettings opens its file as soon as it is made, which would block on a
    // pipe at the store's path: ask it about a sibling file that does not
    // exist and put our own name beside it.
    static const QString path = [] {
        const QSettings probe(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Dialmere"),
            QStringLiteral("Dialmere-path-probe-%1").arg(QCoreApplication::applicationPid()));
        return QFileInfo(probe.fileName()).path() + QStringLiteral("/Dialmere.ini");
    }();
    return path;
}

void removeLeftovers() {
    // Earlier versions parsed the store from a private copy in a folder of
    // their own, which a killed program left behind. Nothing makes such
    // folders now; one holds nothing but that copy and its lock.
    QStringList bases;
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        bases << QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    bases << QDir::tempPath();
    bases.removeDuplicates();
    for (const QString& base : bases) {
        if (base.isEmpty())
            continue;
        const QDir dir(base);
        const QFileInfoList found = dir.entryInfoList({QStringLiteral("dialmere-store-*")},
                                                      QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo& info : found) {
#ifdef Q_OS_UNIX
            if (info.ownerId() != uint(::getuid()))
                continue;
#endif
            QDir leftover(info.absoluteFilePath());
            const QStringList inside = leftover.entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
            const bool onlyCopy = std::all_of(inside.cbegin(), inside.cend(), [](const QString& n) {
                return n.startsWith(QLatin1String("store.ini"));
            });
            if (onlyCopy)
                leftover.removeRecursively();
        }
    }
}

QString get(const QString& section, const QString& key, const QString& def) {
    const QMutexLocker locker(&mutex());
    removeLeftoversLocked();
    if (refreshLocked(filePath()) != ReadResult::Ok)
        return def;
    return state().document.value(IniDocument::path(section, key)).value_or(def);
}

bool save(const QString& section, const QString& key, const QString& text) {
    return saveAll(section, KeyTexts{{key, text}});
}

bool saveAll(const QString& section, const KeyTexts& values) {
    const QMutexLocker locker(&mutex());
    removeLeftoversLocked();
    return saveLocked(section, values);
}

qint16 getInteger(const QString& section, const QString& key, const QString& def) {
    return Conv::toInteger(get(section, key, def), Conv::toInteger(def, 0));
}

quint8 getSmallInteger(const QString& section, const QString& key, const QString& def) {
    return Conv::toSmallInteger(get(section, key, def), Conv::toSmallInteger(def, 0));
}

double getNumber(const QString& section, const QString& key, const QString& def) {
    return Conv::toNumber(get(section, key, def), Conv::toNumber(def, 0.0));
}

bool getFlag(const QString& section, const QString& key, const QString& def) {
    return Conv::toFlag(get(section, key, def), Conv::toFlag(def, false));
}

int getTick(const QString& section, const QString& key, const QString& def) {
    return Conv::toTick(get(section, key, def), Conv::toTick(def, 0));
}

} // namespace Store

} // namespace Dialmere::Core
