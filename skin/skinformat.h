// The three skin formats as the clock and the skin browser both read them: the
// key table of each format (3 section slots, 22 key slots), how a file's format
// is recognised, and the few values outside the table (an Olvo skin's fixed
// pictures and transparent colour).
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <array>

namespace Dialmere::Skins {

namespace SkinFormat {

// Section slots S1..S3 (at 0..2) and key slots 1..22 (at 0..21); "" where the
// format has no such section or key.
struct KeyTable {
    std::array<const char*, 3> sections;
    std::array<const char*, 22> keys;

    // The section slot (0..2) that holds key slot `n` (1..22).
    static int sectionOf(int n) { return n <= 5 ? 0 : n <= 9 ? 1 : 2; }
};

// The table of a type code: "px" and "ol" their own, every other text "dm".
const KeyTable& keyTable(const QString& type);

// The type code of the skin file's format, told by its sections: the format
// whose sections hold the most of its keys ("dm" before "px" before "ol" when
// they hold as many). Empty when the file holds none of any format's keys, or
// is no regular file: it is no skin. Only the file's first
// RecogniseMaxBytes are read (up to its last whole line there): a skin
// browser sorts whole folders of INI files, and a skin's sections come first.
QString recogniseType(const QString& file);
inline constexpr qint64 RecogniseMaxBytes = 64 * 1024;
// The same for a file's bytes already read.
QString recogniseTypeFromBytes(const QByteArray& data);

// An Olvo skin's pictures, fixed names in its folder.
inline constexpr const char* OlvoShownPicture = "main.bmp";
inline constexpr const char* OlvoHiddenPicture = "shade.bmp";

// The shown (or hidden) picture value of the skin `file` of type `type`,
// relative to its folder; "ERROR" when the skin names none.
QString pictureValue(const QString& file, const QString& type, bool hidden);

// The transparent colour of the skin's pictures as a colour value (red low):
// an Olvo skin's "transcolor" when it names one, else magenta.
qint32 transColour(const QString& file, const QString& type);
// The same for the skin file's text already read.
qint32 transColourFromText(QStringView text, const QString& type);

inline constexpr qint32 Magenta = 0xFF00FF;

} // namespace SkinFormat

} // namespace Dialmere::Skins
