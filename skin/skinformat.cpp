/*
 * Keeps the key table of each of the three formats and uses the tables both to read single values
 * and to tell a file's format. recogniseType reads a bounded head of the file and
 * recogniseTypeFromBytes decodes it. It counts, for each format, how many of that format's filled
 * section and key slots the text holds, and keeps the format with the most. pictureValue and
 * transColour read the few values outside the tables; an Olvo skin answers them from fixed names
 * or its own key.
 */
#include "skin/skinformat.h"

#include "core/keys.h"
#include "core/safefile.h"
#include "skin/inireader.h"
#include "skin/modskin.h"

namespace Dialmere::Skins {

namespace SkinFormat {

namespace {

const KeyTable kOwnTable = {{"skin", "background", "clock"},
                            {"name",      "author",    "email",      "www",       "about", "image",
                             "hideimage", "width",     "height",     "offset",    "",      "width",
                             "height",    "backcolor", "fontfamily", "fontcolor", "",      "",
                             "",          "fontsize",  "fontbold",   "align"}};
// An empty section or key marks a slot the format lacks. With no first section, a Pendrix skin has
// no slots 1..5 at all.
const KeyTable kPendrixTable = {
    {"", "window settings", "clock settings"},
    {"", "", "", "",     "", "SKIN",   "SKINUP", "WIDTH",  "HEIGHT",    "x", "y",
     "", "", "", "FONT", "", "ColorR", "ColorG", "ColorB", "FONT SIZE", "",  ""}};
const KeyTable kOlvoTable = {
    {"Info", "", "Font"},
    {"SkinName",  "author",   "email", "url", "description", "",          "", "", "", "Offset",
     "TopOffset", "",         "",      "",    "font",        "fontcolor", "", "", "", "fontsize",
     "bold",      "alignment"}};

// How many of the table's keys the text holds.
int keysHeld(QStringView text, const KeyTable& table) {
    int held = 0;
    for (int n = 1; n <= 22; ++n) {
        const QString section = QLatin1String(table.sections[KeyTable::sectionOf(n)]);
        const QString key = QLatin1String(table.keys[n - 1]);
        if (section.isEmpty() || key.isEmpty())
            continue;
        // Only a value other than the absent marker counts as held.
        if (readIniValueFromText(text, section, key) != QLatin1String(kIniAbsent))
            ++held;
    }
    return held;
}

} // namespace

const KeyTable& keyTable(const QString& type) {
    if (type == QLatin1String(Core::Keys::Skin::TypePendrix))
        return kPendrixTable;
    if (type == QLatin1String(Core::Keys::Skin::TypeOlvo))
        return kOlvoTable;
    return kOwnTable;
}

QString recogniseTypeFromBytes(const QByteArray& data) {
    const QString text = decodeIniText(data);
    QString best;
    int bestHeld = 0;
    for (const char* type :
         {Core::Keys::Skin::TypeOwn, Core::Keys::Skin::TypePendrix, Core::Keys::Skin::TypeOlvo}) {
        const int held = keysHeld(text, keyTable(QLatin1String(type)));
        // Only a strictly larger count wins, so ties keep the earlier type, and a text holding no
        // keys leaves the result empty.
        if (held > bestHeld) {
            best = QLatin1String(type);
            bestHeld = held;
        }
    }
    return best;
}

QString recogniseType(const QString& file) {
    QByteArray data;
    if (Core::readRegularFile(file, RecogniseMaxBytes + 1, data, Core::Oversize::TakeHead) !=
        Core::FileRead::Ok)
        return QString();
    // The read above took one byte past the bound, which shows whether the file goes on beyond it.
    if (data.size() > RecogniseMaxBytes) {
        // Cut at the last line end within the bound: a line cut short could
        // be a name cut short, or a character cut in two.
        const qsizetype end = qMax(data.lastIndexOf('\n', RecogniseMaxBytes - 1),
                                   data.lastIndexOf('\r', RecogniseMaxBytes - 1));
        // A head with no line end at all becomes empty, so the file is no skin.
        data.truncate(end < 0 ? 0 : end + 1);
    }
    return data.isEmpty() ? QString() : recogniseTypeFromBytes(data);
}

QString pictureValue(const QString& file, const QString& type, bool hidden) {
    if (type == QLatin1String(Core::Keys::Skin::TypeOlvo))
        return QLatin1String(hidden ? OlvoHiddenPicture : OlvoShownPicture);
    const KeyTable& table = keyTable(type);
    // Slot 6 (index 5) is the shown picture and slot 7 the hidden one, both in section slot 1.
    return readIniValue(file, QLatin1String(table.sections[1]),
                        QLatin1String(table.keys[hidden ? 6 : 5]));
}

qint32 transColour(const QString& file, const QString& type) {
    if (type != QLatin1String(Core::Keys::Skin::TypeOlvo))
        return Magenta;
    return transColourFromText(decodeIniText(readIniFileBytes(file)), type);
}

qint32 transColourFromText(QStringView text, const QString& type) {
    if (type != QLatin1String(Core::Keys::Skin::TypeOlvo))
        return Magenta;
    const QString t =
        readIniValueFromText(text, QStringLiteral("skin"), QStringLiteral("transcolor"));
    // "transcolor" is read from the "skin" section directly, outside the key table.
    return t == QLatin1String(kIniAbsent) ? Magenta : parseTransColour(t);
}

} // namespace SkinFormat

} // namespace Dialmere::Skins
