#include "core/store.h"

#include "core/conversions.h"
#include "core/safefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif

namespace Dialmere::Core {

namespace Store {

// ---------------------------------------------------------------------------
// The INI form. What a file means is what QSettings reads from it (the fuzz
// target fuzz_store holds the two side by side), except that a value with
// unquoted commas is the text as it stands, not a list.

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a digit in base 8 or 16, or -1.
int digitValue(char d, int base) {
    if (d >= '0' && d <= '9')
        return d - '0' < base ? d - '0' : -1;
    if (base == 16 && d >= 'a' && d <= 'f')
        return d - 'a' + 10;
    if (base == 16 && d >= 'A' && d <= 'F')
        return d - 'A' + 10;
    return -1;
}

// A file as a series of statements: a section header, "key=value", or a line
// with neither, which is ignored. A statement ends at a line break or a
// semicolon, but not inside double quotes, which may span lines; a backslash
// keeps the next character (a CR LF or LF CR pair counts as one) from ending
// or quoting anything. Blank lines, and comments from a semicolon at the
// start of a statement to the end of its line, lie between statements.
class Statements {
public:
    explicit Statements(QByteArrayView data) : m_data(data) {}

    struct Statement {
        QByteArrayView bytes;
        qsizetype equals = -1; // the first '=' outside quotes, or -1
    };

    // False at the end of the data.
    bool next(Statement& statement) {
        skipGap();
        const qsizetype size = m_data.size();
        if (m_pos == size)
            return false;
        const qsizetype begin = m_pos;
        bool quoted = false;
        statement.equals = -1;
        while (m_pos < size) {
            const char c = m_data[m_pos];
            if (!quoted && (isLineBreak(c) || c == ';'))
                break;
            ++m_pos;
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '=') {
                if (!quoted && statement.equals < 0)
                    statement.equals = m_pos - 1 - begin;
            } else if (c == '\\' && m_pos < size) {
                const char kept = m_data[m_pos++];
                if (m_pos < size && isLineBreak(kept) && isLineBreak(m_data[m_pos]) &&
                    m_data[m_pos] != kept)
                    ++m_pos;
            }
        }
        statement.bytes = m_data.sliced(begin, m_pos - begin);
        return true;
    }

private:
    void skipGap() {
        const qsizetype size = m_data.size();
        while (m_pos < size) {
            const char c = m_data[m_pos];
            if (c == ';') {
                while (m_pos < size && !isLineBreak(m_data[m_pos]))
                    ++m_pos;
            } else if (isBlank(c) || isLineBreak(c)) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// A section or key name as the file writes it: %XX and %UXXXX (hexadecimal)
// stand for the character of that code, a backslash for '/', and anything
// else, a '%' without valid digits too, for itself.
QString nameFromFile(QByteArrayView bytes) {
    const QString written = QString::fromUtf8(bytes);
    const QStringView view(written);
    QString name;
    name.reserve(written.size());
    qsizetype i = 0;
    while (i < written.size()) {
        const QChar c = written[i];
        if (c == QLatin1Char('\\')) {
            name += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == QLatin1Char('%')) {
            const bool wide = i + 1 < written.size() && written[i + 1] == QLatin1Char('U');
            const qsizetype digitsAt = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            ushort code = 0;
            if (digitsAt + digits <= written.size())
                code = view.sliced(digitsAt, digits).toUShort(&ok, 16);
            if (ok) {
                name += QChar(code);
                i = digitsAt + digits;
                continue;
            }
        }
        name += c;
        ++i;
    }
    return name;
}

// A name written so that nameFromFile() gives it back and no character of it
// means anything to the statement reader: letters, digits, '_', '-' and '.'
// as they are, '/' as a backslash, every other character as %XX or %UXXXX.
void appendName(QByteArray& out, QStringView name) {
    static const char digits[] = "0123456789ABCDEF";
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (plain) {
            out += char(c);
        } else if (c == '/') {
            out += '\\';
        } else {
            out += '%';
            if (c > 0xFF) {
                out += 'U';
                out += digits[c >> 12];
                out += digits[(c >> 8) & 0xF];
            }
            out += digits[(c >> 4) & 0xF];
            out += digits[c & 0xF];
        }
    }
}

// The text of a value's bytes (all after the '='). Blanks before the value
// and, in a value without quotes, after it are not part of it. Double quotes
// keep blanks, semicolons and commas; a backslash starts an escape: C's
// letter escapes, \x and hexadecimal or \ and octal digits for the character
// of that code, a line break to go on with the next line; with any other
// character it stands for nothing. A value that ends inside an escape ends
// there, blanks and all. The bytes between escapes and quotes are UTF-8,
// decoded as one stream broken at commas (where a list's items would part),
// so a broken sequence reads the same as QSettings reads it; like there, a
// byte order mark at the start of that stream is dropped (the writer never
// puts one there).
class ValueText {
public:
    explicit ValueText(QByteArrayView bytes) : m_bytes(bytes) {}

    QString read() {
        skipBlanks();
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes[m_pos];
            if (c == '"') {
                ++m_pos;
                m_quotes = true;
                m_inQuotes = !m_inQuotes;
                if (!m_inQuotes)
                    skipBlanks();
            } else if (c == '\\') {
                if (!readEscape())
                    return m_text;
                m_kept = m_text.size();
            } else {
                readPlain();
            }
        }
        if (!m_quotes) {
            qsizetype end = m_text.size();
            while (end > m_kept &&
                   (m_text[end - 1] == QLatin1Char(' ') || m_text[end - 1] == QLatin1Char('\t')))
                --end;
            m_text.truncate(end);
        }
        return m_text;
    }

private:
    void skipBlanks() {
        while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
            ++m_pos;
    }

    void readPlain() {
        qsizetype end = m_pos + 1;
        while (end < m_bytes.size() && m_bytes[end] != '\\' && m_bytes[end] != '"' &&
               m_bytes[end] != ',')
            ++end;
        m_text += m_utf8(m_bytes.sliced(m_pos, end - m_pos));
        m_pos = end;
    }

    // Digits of `base` (8 or 16) from m_pos as one character; the code wraps
    // at 16 bits.
    void readCode(int base) {
        char16_t code = 0;
        while (m_pos < m_bytes.size()) {
            const int value = digitValue(m_bytes[m_pos], base);
            if (value < 0)
                break;
            code = char16_t(code * base + value);
            ++m_pos;
        }
        m_text += QChar(code);
    }

    // The escape at m_pos; false when the value ends inside it.
    bool readEscape() {
        ++m_pos; // the backslash
        if (m_pos == m_bytes.size())
            return false;
        const char e = m_bytes[m_pos++];
        static constexpr std::pair<char, char> letters[] = {
            {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
            {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\\', '\\'}, {'\'', '\''}};
        for (const auto& [letter, character] : letters) {
            if (e == letter) {
                m_text += QLatin1Char(character);
                return true;
            }
        }
        if (e >= '0' && e <= '7') {
            --m_pos; // the first digit
            readCode(8);
        } else if (e == 'x') {
            if (m_pos == m_bytes.size())
                return false;
            if (digitValue(m_bytes[m_pos], 16) >= 0)
                readCode(16);
        } else if (isLineBreak(e)) {
            if (m_pos < m_bytes.size() && isLineBreak(m_bytes[m_pos]) && m_bytes[m_pos] != e)
                ++m_pos;
        }
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    QString m_text;
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    qsizetype m_kept = 0; // trailing blanks before this are kept
    bool m_quotes = false, m_inQuotes = false;
};

// The text a value stands for. A leading '@' marks QSettings' typed forms:
// "@@" is an escaped '@', @String(...) a text; the inside of @ByteArray(...)
// is taken as text too. Any other form, written by another program, is read
// as the text it is.
QString valueText(QByteArrayView bytes) {
    const QString text = ValueText(bytes).read();
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    for (const QLatin1String form : {QLatin1String("@String("), QLatin1String("@ByteArray(")}) {
        if (text.startsWith(form) && text.endsWith(QLatin1Char(')')))
            return text.sliced(form.size(), text.size() - form.size() - 1);
    }
    return text.startsWith(QLatin1String("@@")) ? text.sliced(1) : text;
}

// A text written so that valueText() and QSettings read it back whole: a
// leading '@' doubled, a backslash and a double quote escaped, line breaks
// and tabs as letter escapes, and what has no plain form (other control
// characters, a lone surrogate, U+FEFF, which a reader takes for a byte
// order mark) as \x escapes; a hexadecimal digit after one is escaped too,
// or it would join it. The text is quoted when it holds a comma, semicolon
// or equals sign, or begins or ends with a blank.
QByteArray valueBytes(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    if (text.startsWith(QLatin1Char('@')))
        out += '@';
    bool quote =
        !text.isEmpty() && (text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '));
    bool afterCode = false;
    const auto code = [&out, &afterCode](char16_t c) {
        out += "\\x" + QByteArray::number(c, 16);
        afterCode = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (afterCode && isHexDigit(c)) {
            code(c);
            continue;
        }
        afterCode = false;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0xFEFF) {
            code(c);
        } else if (c < 0x80) {
            quote = quote || c == ',' || c == ';' || c == '=';
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            out += text.sliced(i++, 2).toUtf8();
        } else if (QChar::isSurrogate(c)) {
            code(c);
        } else {
            out += text.sliced(i, 1).toUtf8();
        }
    }
    if (quote) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

// Whether a value's bytes can be written back as they stand, followed by a
// line break: not when they end inside quotes or an escape, or in an escaped
// line break, all of which would take the line break with them.
bool endsItsStatement(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return true;
    if (isLineBreak(bytes.back()))
        return false;
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '"')
            quoted = !quoted;
        else if (bytes[i] == '\\' && ++i == bytes.size())
            return false;
    }
    return !quoted;
}

// The key prefix of a section header's name: "" for [General] (any case),
// else the name and a '/'. [%General] stands for a section of that name.
QString sectionPrefix(QByteArrayView header) {
    QByteArrayView name = header.sliced(1);
    const qsizetype close = name.indexOf(']');
    if (close >= 0)
        name = name.first(close);
    name = name.trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
    return nameFromFile(name) + QLatin1Char('/');
}

} // namespace

QString IniDocument::path(const QString& section, const QString& key) {
    return (section + QLatin1Char('/') + key).split(QLatin1Char('/'), Qt::SkipEmptyParts).join('/');
}

IniDocument::IniDocument(const QByteArray& input) {
    const QByteArrayView data(input);
    // QSettings looks for headers after a UTF-8 byte-order mark but reads the
    // keys before the first header from the file's first byte: the mark then
    // starts the first line's name (so blanks after it stay in the name), and
    // reading the name drops one mark again.
    const bool marked = data.startsWith("\xEF\xBB\xBF");
    // When a key stands more than once, QSettings takes its last line, but
    // looks at the sections in the order of their names: of two sections
    // that give the same key ([a] b\c= and [a/b] c=), the one whose name
    // sorts last wins. The key keeps the place of its first line.
    QString prefix;
    Statements statements(data);
    Statements::Statement s;
    while (statements.next(s)) {
        if (marked && s.bytes.data() == data.data()) {
            // Only the blanks a line may start with: a form feed there makes
            // the line no header.
            QByteArrayView rest = s.bytes.sliced(3);
            while (!rest.isEmpty() && isBlank(rest.front()))
                rest = rest.sliced(1);
            if (!rest.isEmpty() && rest.front() == '[') {
                prefix = sectionPrefix(rest);
                continue;
            }
        }
        if (s.bytes.front() == '[') {
            prefix = sectionPrefix(s.bytes);
            continue;
        }
        if (s.equals < 0)
            continue;
        const QString key = prefix + nameFromFile(s.bytes.first(s.equals).trimmed());
        const QByteArrayView raw = s.bytes.sliced(s.equals + 1);
        auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            it = m_entries.insert(key, Entry());
            it->position = m_next++;
        } else if (prefix < it->section) {
            continue;
        }
        it->section = prefix;
        it->text = valueText(raw);
        it->reusable = endsItsStatement(raw);
        it->raw = it->reusable ? raw.toByteArray() : QByteArray();
    }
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
    // Each key goes into the section its path names up to the last '/' (so
    // a key is never written with a backslash, which could take the '=' with
    // it); keys without one into [General]. Sections come in the order of
    // their first key, keys in the order they had, new ones last.
    QList<QHash<QString, Entry>::const_iterator> byPlace;
    byPlace.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byPlace.append(it);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const auto& a, const auto& b) { return a->position < b->position; });

    struct Section {
        bool general;
        QString name;
        QByteArray lines;
    };
    QList<Section> sections;
    QHash<QString, qsizetype> sectionOf; // by prefix ("" for [General])
    for (const auto& it : byPlace) {
        const QString& path = it.key();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString prefix = path.first(slash + 1);
        auto found = sectionOf.constFind(prefix);
        if (found == sectionOf.cend()) {
            found = sectionOf.insert(prefix, sections.size());
            sections.append({slash < 0, prefix.chopped(slash < 0 ? 0 : 1), QByteArray()});
        }
        QByteArray& lines = sections[*found].lines;
        appendName(lines, QStringView(path).sliced(slash + 1));
        lines += '=';
        lines += it->reusable ? it->raw : valueBytes(it->text);
        lines += '\n';
    }

    QByteArray out;
    for (const Section& section : sections) {
        if (!out.isEmpty())
            out += '\n';
        if (section.general) {
            out += "[General]\n";
        } else {
            // An empty name ("[]") stands for paths that start with '/'.
            QByteArray name;
            appendName(name, section.name);
            out += '[';
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                out += '%';
            out += name + "]\n";
        }
        out += section.lines;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The file

namespace {

// How long a save waits for the lock while the program holding it shows no
// progress (neither the store nor the lock changes). A save holds the lock for
// some milliseconds; others saving at the same time only make it wait.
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

// Takes the store's lock, the one QSettings takes, so that every writer of
// the file waits for the others. Waits as long as the writers ahead make
// progress; a lock left by a killed program is taken over at once.
bool lockStore(QLockFile& lock, const QString& path) {
    // A writer killed between making the lock file and writing its id into
    // it leaves an empty lock that names no process: taken over once it is a
    // second old, not after Qt's half minute in which every save would fail.
    // A lock that names a live process is never taken over, however old.
    lock.setStaleLockTime(1000);
    QByteArray mark;
    QElapsedTimer stalled;
    int pause = 100; // microseconds
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        const QByteArray now = progressMark(path, lock.fileName());
        if (!stalled.isValid() || now != mark) {
            mark = now;
            stalled.start();
            pause = 100;
        } else if (stalled.elapsed() > kStallMs) {
            return false;
        }
        // A save holds the lock for some milliseconds: while the others
        // move on, look again soon, at a moment of our own; while nothing
        // moves, a little later each time.
        QThread::usleep(ulong(pause + QRandomGenerator::global()->bounded(400)));
        pause = std::min(pause * 2, 20000);
    }
}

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
    QLockFile lock(path + QLatin1String(".lock"));
    if (!lockStore(lock, path))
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

QString get(const QString& section, const QString& key, const QString& def) {
    const QMutexLocker locker(&mutex());
    if (refreshLocked(filePath()) != ReadResult::Ok)
        return def;
    return state().document.value(IniDocument::path(section, key)).value_or(def);
}

bool save(const QString& section, const QString& key, const QString& text) {
    return saveAll(section, KeyTexts{{key, text}});
}

bool saveAll(const QString& section, const KeyTexts& values) {
    const QMutexLocker locker(&mutex());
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
