/*
 * Checks a skin file the way the clock reads it and lists findings for its author, each tied to a
 * line. check reads at most kIniFileMaxBytes, recognises the skin format and hands the decoded
 * text to a Checker. The Checker first rebuilds the file's layout with the reader's rules: names
 * match without regard to case, and the first section and first key of a name win. It then runs
 * the name, length, window and caption, colour, font and picture checks, each adding findings, and
 * sorts the findings by line. The shown face picture is loaded at most once and shared between the
 * geometry and picture checks.
 */
#include "skin/skincheck.h"

#include "core/keys.h"
#include "core/safefile.h"
#include "skin/inireader.h"
#include "skin/modskin.h"
#include "skin/picture.h"
#include "skin/skinfiles.h"
#include "skin/skinformat.h"
#include "skin/skinreader.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace Dialmere::Skins {

namespace SkinCheck {

namespace {

// The checker speaks to skin authors in English, like a compiler.
QString msg(const char* text) {
    return QString::fromUtf8(text);
}

// One line of the file as the INI reader sees it.
struct Entry {
    int line = 0;
    QString key;   // as written
    QString value; // after the reader's trimming and quote removal, uncut
};

struct Section {
    int line = 0;
    QString name;                           // as written
    // Ordered by lower-case name, so key findings are added alphabetically; run re-sorts all
    // findings by line.
    std::map<QString, Entry> keys;          // by lower-case name: the first of each
    QList<std::pair<int, QString>> repeats; // later lines of a key already given
};

// The file's sections and keys with their lines, the way the reader finds
// them: names without regard to case, the first section of a name and the
// first key of a name in it, blanks trimmed and one pair of quotes removed.
struct Layout {
    QList<Section> sections;                    // first of each name, in file order
    QList<std::pair<int, QString>> repeatedSec; // later sections of a name already seen
    // Linear and case-insensitive; the pointer is into `sections` and lives as long as the layout.
    const Section* find(const QString& name) const {
        for (const Section& s : sections)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

QString trimmed(QStringView s) {
    return trimmedIniBlanks(s).toString();
}

QString unquoted(const QString& v) {
    // Strips only an outer pair of the same quote character; a value like 'a" or a single quote
    // character stays as it is.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

Layout scan(const QString& text) {
    Layout layout;
    Section* current = nullptr;
    QList<Section> all; // keeps `current` valid while the file is read
    // `current` points into `all`. Each section line holds at least one '[', so the reserve bounds
    // the sections, appending never reallocates, and the pointer stays valid.
    all.reserve(text.count(u'[') + 1);
    QHash<QString, int> firstOf;
    forEachIniLine(text, [&](int lineNo, QStringView line) {
        const QString t = trimmed(line);
        // Blank lines and lines starting with ';' or '#' are comments and are skipped.
        if (t.isEmpty() || t.front() == u';' || t.front() == u'#')
            return true;
        if (t.front() == u'[') {
            // The name runs from after '[' to the first ']', or to the line's end when there is no
            // ']', and is then trimmed: "[ Skin ]" names "Skin".
            QString name = t.mid(1);
            const qsizetype close = name.indexOf(u']');
            if (close >= 0)
                name.truncate(close);
            name = trimmed(name);
            const QString lower = name.toLower();
            if (firstOf.contains(lower)) {
                layout.repeatedSec.append({lineNo, name});
                // A repeated section clears `current`, so its keys are dropped rather than merged
                // into the first section of that name.
                current = nullptr;
            } else {
                firstOf.insert(lower, int(all.size()));
                all.append(Section{lineNo, name, {}, {}});
                current = &all.back();
            }
            return true;
        }
        // Keys before any section, or under a repeated section, are not read.
        if (!current)
            return true;
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0)
            return true;
        // The key ends at the first '=', so a value may itself hold '='.
        const QString key = trimmed(t.left(eq));
        const QString lower = key.toLower();
        // The first line of a key wins; later lines are kept only as repeats for checkNames.
        if (current->keys.count(lower))
            current->repeats.append({lineNo, key});
        else
            current->keys.emplace(lower, Entry{lineNo, key, unquoted(trimmed(t.mid(eq + 1)))});
        return true;
    });
    layout.sections = all;
    return layout;
}

int distance(const QString& a, const QString& b) {
    // Levenshtein distance with one rolling row and letters compared without case; `diagonal`
    // carries the previous row's value at j - 1. A swapped pair costs two edits, so "hieght" to
    // "height" is 2.
    QList<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            const bool same = a[i - 1].toLower() == b[j - 1].toLower();
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// A number as the leading-number rule reads it in full: sign, digits, a
// fraction, an exponent, or &H / &O digits; blanks anywhere.
bool wholeNumber(const QString& value) {
    static const QRegularExpression number(QStringLiteral(
        R"(^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$|^&[Hh][0-9A-Fa-f]+$|^&[Oo][0-7]+$)"));
    // Spaces, tabs and newlines are removed first, so "1 2" reads as 12 and "&H FF" as a hex
    // number. "2.", ".5", "1D3" and "&O17" also pass; an empty value does not.
    QString compact = value;
    compact.remove(QRegularExpression(QStringLiteral("[ \\t\\n]")));
    return number.match(compact).hasMatch();
}

QString numberText(double v) {
    // Up to ten significant digits: whole numbers print without a fraction, and 1/3 prints as
    // 0.3333333333.
    return QString::number(v, 'g', 10);
}

class Checker {
public:
    // `m_dir` is the skin file's folder with a trailing slash, the base that picture values are
    // resolved against.
    Checker(const QString& path, const QString& type, const QString& text)
        : m_path(path), m_dir(QFileInfo(path).path() + QLatin1Char('/')), m_type(type),
          m_own(type == QLatin1String(Core::Keys::Skin::TypeOwn)),
          m_olvo(type == QLatin1String(Core::Keys::Skin::TypeOlvo)),
          m_table(SkinFormat::keyTable(type)), m_layout(scan(text)) {}

    QList<Finding> run() {
        // Each check appends findings in its own order, and the stable sort by line keeps that
        // order among findings of one line. checkWindowAndCaption may load the shown picture,
        // which checkPictures then reuses.
        checkNames();
        checkLengths();
        checkWindowAndCaption();
        checkColours();
        checkFont();
        checkPictures();
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        return m_findings;
    }

private:
    // A line below 1 becomes 1, so every finding points into the file.
    void add(int line, const QString& text) { m_findings.append(Finding{std::max(line, 1), text}); }

    // The known sections of this format, and the keys each may hold.
    std::map<QString, QStringList> knownKeys() const {
        std::map<QString, QStringList> known;
        // Slots 1 to 22 map to a section through sectionOf; an empty section or key name means the
        // format has no such slot.
        for (int n = 1; n <= 22; ++n) {
            const QString section =
                QLatin1String(m_table.sections[SkinFormat::KeyTable::sectionOf(n)]);
            const QString key = QLatin1String(m_table.keys[n - 1]);
            if (section.isEmpty() || key.isEmpty())
                continue;
            QStringList& keys = known[section.toLower()];
            if (!keys.contains(key, Qt::CaseInsensitive))
                keys.append(key);
        }
        // transcolor is not one of the table's slots, but it is checked for OLVO skins, so it must
        // not count as unknown.
        if (m_olvo)
            known[QStringLiteral("skin")].append(QStringLiteral("transcolor"));
        return known;
    }
    QStringList knownSectionNames() const {
        QStringList names;
        for (const char* s : m_table.sections)
            if (*s)
                names.append(QLatin1String(s));
        if (m_olvo)
            names.append(QStringLiteral("skin"));
        return names;
    }

    void checkNames() {
        const auto known = knownKeys();
        const QStringList sectionNames = knownSectionNames();
        // An unknown section gets one finding, and its keys and repeats are not checked; repeated
        // sections are reported whatever their name.
        for (const Section& s : m_layout.sections) {
            const auto it = known.find(s.name.toLower());
            if (it == known.end()) {
                const QString near = nearestName(s.name, sectionNames);
                add(s.line,
                    near.isEmpty()
                        ? msg("unknown section [%1]; it is not read").arg(s.name)
                        : msg("unknown section [%1]; did you mean [%2]?").arg(s.name, near));
                continue;
            }
            for (const auto& [lower, entry] : s.keys) {
                if (it->second.contains(entry.key, Qt::CaseInsensitive))
                    continue;
                const QString near = nearestName(entry.key, it->second);
                add(entry.line,
                    near.isEmpty()
                        ? msg("unknown key \"%1\" in [%2]; it is not read").arg(entry.key, s.name)
                        : msg("unknown key \"%1\" in [%2]; did you mean \"%3\"?")
                              .arg(entry.key, s.name, near));
            }
            for (const auto& [line, key] : s.repeats)
                add(line, msg("\"%1\" is given again in [%2]; only the first one is read")
                              .arg(key, s.name));
        }
        for (const auto& [line, name] : m_layout.repeatedSec)
            add(line, msg("section [%1] is given again; only the first one is read").arg(name));
    }

    // The entry of key slot `n`, or none.
    const Entry* slot(int n) const {
        // `n` counts from 1: the key name is keys[n - 1], and the section comes from sectionOf(n).
        const char* section = m_table.sections[SkinFormat::KeyTable::sectionOf(n)];
        const char* key = m_table.keys[n - 1];
        if (!*section || !*key)
            return nullptr;
        return entry(QLatin1String(section), QLatin1String(key));
    }
    const Entry* entry(const QString& section, const QString& key) const {
        const Section* s = m_layout.find(section);
        if (!s)
            return nullptr;
        // An empty value makes the entry absent for every check, so a key written as "Width=" is
        // treated as missing.
        const auto it = s->keys.find(key.toLower());
        // An empty value reads as absent, as the clock reads it.
        if (it == s->keys.end() || it->second.value.isEmpty())
            return nullptr;
        return &it->second;
    }
    int sectionLine(int n) const {
        const Section* s =
            m_layout.find(QLatin1String(m_table.sections[SkinFormat::KeyTable::sectionOf(n)]));
        return s ? s->line : 1;
    }

    void checkLengths() {
        // Values are kept uncut in the layout, so their full length shows here even though only
        // kIniValueMaxLength characters are read.
        for (const Section& s : m_layout.sections)
            for (const auto& [lower, e] : s.keys)
                if (e.value.size() > kIniValueMaxLength)
                    add(e.line,
                        msg("the value of \"%1\" has %2 characters; only the first %3 are read")
                            .arg(e.key)
                            .arg(e.value.size())
                            .arg(kIniValueMaxLength));
    }

    // A number the skin gives in slot `n`; `fallback` when absent. Says so
    // when the text is not a number as a whole.
    double number(int n, double fallback) {
        // Each call may add a finding, so a slot must go through here only once; a missing or
        // empty value returns `fallback` without a finding.
        const Entry* e = slot(n);
        if (!e)
            return fallback;
        const double v = leadingNumber(e->value);
        if (!wholeNumber(e->value))
            add(e->line, msg("\"%1\" is not a number; %2 is used").arg(e->value, numberText(v)));
        return v;
    }

    void checkWindowAndCaption() {
        // Divided by 15, converting twips to pixels at 15 twips per pixel.
        double width = SkinReader::DefaultWidthTwips / 15.0,
               height = SkinReader::DefaultHeightTwips / 15.0;
        int sizeLine = 1;
        if (m_olvo) {
            // An OLVO window takes the shown picture's size; a picture that fails is reported by
            // checkPicture, so nothing more is checked here.
            const QImage shown = shownPicture();
            if (shown.isNull())
                return; // told with the pictures
            width = shown.width();
            height = shown.height();
        } else {
            width = number(8, width);
            height = number(9, height);
            if (const Entry* e = slot(8))
                sizeLine = e->line;
            else if (const Entry* e = slot(9))
                sizeLine = e->line;
            if (width < 1 || height < 1) {
                add(sizeLine, msg("the window is %1 x %2 pixels: nothing of it can be seen")
                                  .arg(numberText(width), numberText(height)));
                return;
            }
        }

        // A caption size of -1 means none is given, and then only the caption's position is
        // checked.
        double x = 0, y = 0, cw = -1, ch = -1;
        int captionLine = sectionLine(10);
        if (m_own) {
            if (const Entry* e = slot(10)) {
                captionLine = e->line;
                // The position is split at the first comma: "10,20,30" takes y from "20,30", which
                // is not a whole number and gets a finding.
                const qsizetype comma = e->value.indexOf(u',');
                if (comma < 0) {
                    add(e->line,
                        msg("\"%1\" has no comma between x and y; the caption is put at 0,0")
                            .arg(e->value));
                } else {
                    const QString xs = e->value.left(comma), ys = e->value.mid(comma + 1);
                    x = leadingNumber(xs);
                    y = leadingNumber(ys);
                    if (!wholeNumber(xs) || !wholeNumber(ys))
                        add(e->line, msg("\"%1\" is not two numbers x,y; %2,%3 is used")
                                         .arg(e->value, numberText(x), numberText(y)));
                }
            }
            const Entry* w = slot(12);
            const Entry* h = slot(13);
            // Absent and "-1" both leave a side unset; unless both sides are set, cw stays -1 and
            // only the position is checked.
            const bool hasW = w && w->value != QLatin1String("-1");
            const bool hasH = h && h->value != QLatin1String("-1");
            if (hasW && hasH) {
                cw = number(12, 0);
                ch = number(13, 0);
            } else if (hasW != hasH) {
                const Entry* given = hasW ? w : h;
                add(given->line,
                    msg("\"%1\" is given without \"%2\"; the caption takes the size of "
                        "its text")
                        .arg(given->key,
                             hasW ? QStringLiteral("height") : QStringLiteral("width")));
            }
            if (const Entry* a = slot(22)) {
                const double v = number(22, 0);
                // Only a number other than 0, 1 and 2 is reported here; a value that is not a
                // number already got its finding from number().
                if (wholeNumber(a->value) && v != 0 && v != 1 && v != 2)
                    add(a->line, msg("align is %1; only 0 (left), 1 (right) and 2 (centred) mean "
                                     "something, so the time is left-aligned")
                                     .arg(a->value));
            }
        } else {
            if (const Entry* e = slot(10))
                captionLine = e->line;
            x = number(10, 0);
            y = number(11, 0);
            // For OLVO, an absent align or "left" in any case keeps x; any other value moves x to
            // 0.
            if (m_olvo) {
                const Entry* a = slot(22);
                // A right or centred caption spans the window from TopOffset
                // down, by design: only its top needs to be on the window.
                if (a && a->value.compare(QLatin1String("left"), Qt::CaseInsensitive) != 0)
                    x = 0;
            }
        }
        // The position must lie in [0, width) x [0, height). With a size, the far edges must also
        // stay inside: in a 200 x 100 window, a caption of 80 x 20 at 150,10 reaches 230 and is
        // reported.
        if (x < 0 || y < 0 || x >= width || y >= height)
            add(captionLine,
                msg("the caption at %1,%2 is outside the %3 x %4 window")
                    .arg(numberText(x), numberText(y), numberText(width), numberText(height)));
        else if (cw >= 0 && (x + cw > width || y + ch > height))
            add(captionLine, msg("the caption (%1,%2, %3 x %4) reaches outside the %5 x %6 window")
                                 .arg(numberText(x), numberText(y), numberText(cw), numberText(ch),
                                      numberText(width), numberText(height)));
    }

    // Red, green and blue as three numbers 0..255 between commas.
    void checkTriple(const Entry* e, bool transparentAllowed) {
        // "-1" means no colour only where transparentAllowed; elsewhere it fails the 0-255 test.
        if (!e || (transparentAllowed && e->value == QLatin1String("-1")))
            return;
        const QStringList parts = e->value.split(u',');
        // Needs exactly three comma-separated parts, each a whole number in 0..255. "255,128" has
        // two parts and gets a finding naming the colour that parseRgbTriple and colourValueToRgb
        // actually give.
        bool good = parts.size() == 3;
        for (const QString& p : parts)
            good = good && wholeNumber(p) && leadingNumber(p) >= 0 && leadingNumber(p) <= 255;
        if (good)
            return;
        const QRgb used = colourValueToRgb(parseRgbTriple(e->value));
        add(e->line, msg("\"%1\" is not three numbers 0-255 as red,green,blue; %2,%3,%4 is used")
                         .arg(e->value)
                         .arg(qRed(used))
                         .arg(qGreen(used))
                         .arg(qBlue(used)));
    }

    void checkColours() {
        if (m_own) {
            checkTriple(slot(14), true);
            checkTriple(slot(16), false);
        } else if (m_olvo) {
            if (const Entry* e = slot(16)) {
                // One to six hex digits; the finding shows what parseHexColour reads, padded with
                // zeros to six hex digits.
                static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,6}$"));
                if (!hex.match(e->value).hasMatch())
                    add(e->line, msg("\"%1\" is not a colour of hexadecimal digits BBGGRR; %2 is "
                                     "used")
                                     .arg(e->value)
                                     .arg(parseHexColour(e->value), 6, 16, QLatin1Char('0')));
            }
            if (const Entry* e = entry(QStringLiteral("skin"), QStringLiteral("transcolor"))) {
                static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
                // Exactly nine digits in three groups of three, each at most 255: "255000128"
                // passes and "256000000" does not.
                bool good = nine.match(e->value).hasMatch();
                for (int i = 0; good && i < 3; ++i)
                    good = e->value.mid(i * 3, 3).toInt() <= 255;
                if (!good)
                    add(e->line, msg("\"%1\" is not a colour RRRGGGBBB of three numbers 0-255")
                                     .arg(e->value));
            }
        } else {
            // Slots 17 to 19 are single numbers; number() reports a non-number, and this loop
            // reports an out-of-range number.
            for (int n = 17; n <= 19; ++n) {
                const Entry* e = slot(n);
                if (!e)
                    continue;
                const double v = number(n, 0);
                if (wholeNumber(e->value) && (v < 0 || v > 255))
                    add(e->line, msg("%1 is outside 0-255; it counts as %2")
                                     .arg(e->value)
                                     .arg(v < 0 ? 0 : 255));
            }
        }
    }

    void checkFont() {
        if (const Entry* e = slot(20)) {
            const double points = number(20, 0);
            // Only a numeric size outside 0.5..1000 is reported here; a non-number is reported by
            // number().
            if (wholeNumber(e->value) && (points < 0.5 || points > 1000))
                add(e->line,
                    msg("a font size of %1 points is outside 0.5-1000; the size stays as it "
                        "was")
                        .arg(e->value));
        }
        // For own skins, slot 21 is checked only for being a number; its value is not used.
        if (m_own && slot(21))
            number(21, 0);
    }

    // The picture value of the shown or hidden face, empty when none is named.
    QString pictureValue(bool hidden) const {
        // OLVO picture names come from SkinFormat constants, not from the file.
        if (m_olvo)
            return QLatin1String(hidden ? SkinFormat::OlvoHiddenPicture
                                        : SkinFormat::OlvoShownPicture);
        const Entry* e = slot(hidden ? 7 : 6);
        return e ? e->value : QString();
    }
    // A face's picture as the clock loads it; the shown one is loaded once
    // for every check that looks at it.
    SkinPicture facePicture(bool hidden) {
        const QString value = pictureValue(hidden);
        // The shown face is loaded once and cached even when loading fails, so
        // checkWindowAndCaption and checkPictures see the same result; the hidden face is loaded
        // on each call.
        const QString path = value.isEmpty() ? QString() : picturePath(m_dir, value);
        if (hidden)
            return SkinReader::loadFacePicture(m_dir, path);
        if (!m_shownLoaded) {
            m_shownLoaded = true;
            m_shown = SkinReader::loadFacePicture(m_dir, path);
        }
        return m_shown;
    }
    QImage shownPicture() { return facePicture(false).image; }

    void checkPicture(int n, bool hidden) {
        const QString value = pictureValue(hidden);
        int line = sectionLine(n);
        // OLVO has no key line for its pictures, so its findings go to the slot's section line;
        // other formats use the key's line when the key is given.
        if (const Entry* e = m_olvo ? nullptr : slot(n))
            line = e->line;
        if (value.isEmpty()) {
            add(line, hidden ? msg("no hidden picture (\"%1\"): the hidden face stays as it was")
                                   .arg(QLatin1String(m_table.keys[n - 1]))
                             : msg("no shown picture (\"%1\"): the clock keeps the picture it had")
                                   .arg(QLatin1String(m_table.keys[n - 1])));
            return;
        }
        const SkinPicture picture = facePicture(hidden);
        if (picture.error != PictureError::None)
            add(line, msg("picture \"%1\" cannot be used: %2")
                          .arg(value, pictureErrorText(picture.error)));
    }

    void checkPictures() {
        checkPicture(6, false);
        checkPicture(7, true);
        // A colour the skin names to cut away that the face does not hold.
        const Entry* trans =
            m_olvo ? entry(QStringLiteral("skin"), QStringLiteral("transcolor")) : nullptr;
        const QImage shown = shownPicture();
        if (!trans || shown.isNull())
            return;
        // The key and each pixel are compared by RGB alone. The ARGB32 conversion gives every
        // format as 32-bit pixels, and fully transparent pixels are compared too.
        const QRgb key = colourValueToRgb(parseTransColour(trans->value)) & 0xFFFFFF;
        const QImage rgb = shown.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                if ((row[x] & 0xFFFFFF) == key)
                    return;
        }
        add(trans->line, msg("the transparent colour %1 occurs nowhere in the shown picture; "
                             "nothing is cut away")
                             .arg(trans->value));
    }

    const QString m_path, m_dir, m_type;
    const bool m_own, m_olvo;
    const SkinFormat::KeyTable& m_table;
    const Layout m_layout;
    QList<Finding> m_findings;
    bool m_shownLoaded = false;
    SkinPicture m_shown;
};

} // namespace

QString nearestName(const QString& name, const QStringList& known) {
    // Keeps the first known name of least distance, so list order breaks ties.
    QString best;
    int bestDistance = 0;
    for (const QString& k : known) {
        const int d = distance(name, k);
        if (best.isEmpty() || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    // Close enough to be a slip: two edits (a swapped pair is two), or a
    // third of a longer name, and never more than three.
    const int allowed = std::min<int>(3, std::max<int>(2, int(name.size()) / 3));
    return !best.isEmpty() && bestDistance <= allowed ? best : QString();
}

Report check(const QString& path) {
    Report report;
    QByteArray bytes;
    // At most kIniFileMaxBytes are read; TakeHead keeps a longer file's head rather than failing,
    // and the size finding below tells the author.
    switch (Core::readRegularFile(path, kIniFileMaxBytes, bytes, Core::Oversize::TakeHead)) {
    case Core::FileRead::Ok:
        break;
    case Core::FileRead::NotRegular:
        report.error = msg("not a regular file");
        return report;
    default:
        report.error = msg("it does not exist or cannot be read");
        return report;
    }
    report.type = SkinFormat::recogniseTypeFromBytes(bytes);
    // Without a recognised format no check runs, and the one finding says the file is not a skin.
    if (report.type.isEmpty()) {
        report.findings.append(
            Finding{1, msg("no section holds a key of any skin format: this is not a skin")});
        return report;
    }
    const QFileInfo info(path);
    // The size comes from a separate look at the file, not from the bytes read.
    if (info.size() > kIniFileMaxBytes)
        report.findings.append(Finding{1, msg("the file is larger than %1 KiB; only its first %1 "
                                              "KiB are read")
                                              .arg(kIniFileMaxBytes / 1024)});
    Checker checker(path, report.type, decodeIniText(bytes));
    report.findings += checker.run();
    return report;
}

QString formatFinding(const QString& path, const Finding& finding) {
    return QStringLiteral("%1:%2: %3").arg(path).arg(finding.line).arg(finding.text);
}

} // namespace SkinCheck

} // namespace Dialmere::Skins
