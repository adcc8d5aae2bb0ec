// What the skin browser offers, shows and stores: which files are skins and of
// which format, what the preview shows of one (read by the clock's reader), the test for a valid
// stored skin, the writes of OK and Apply with the F2 signal, and the cancel marker. Plain
// functions; the writes and the signal go through Seams::publisher(), so tests
// can watch the order and make any step fail.
#pragma once

#include "skin/skinfiles.h"
#include "skin/skinformat.h"
#include "skin/skinreader.h"

#include <QString>
#include <array>

namespace Dialmere::SkinLoad {

namespace SkinChoice {

// The valid-skin test and picture lookup shared with the clock.
using Skins::isValidSkin;
using Skins::picturePath;

// The stored skin (Skin Dir and Name, empty when absent) is valid.
bool isSkinSelected();

// The text stored in Skin Dir for a folder: the folder with one separator at
// its end ("/skins" and "/skins/" give "/skins/", "/" stays "/").
QString dirText(const QString& folder);

// Whether the browser offers `file`: a skin of one of the three formats.
bool isSkinFile(const QString& file);

// The type code stored for the chosen skin `file`: that of its format, so an
// imported skin is read as its own format; "dm" for a file of none (it may have
// changed since it was listed).
QString typeOf(const QString& file);

// The skin `name` in `folder` as the preview shows it: read by the clock's skin
// reader, as the format its sections tell, with the pictures asked for in
// their variant for a screen of `devicePixelRatio`.
Skins::SkinData readSkin(const QString& folder, const QString& name,
                         Skins::SkinReader::Pictures pictures, double devicePixelRatio = 1.0);

// The texts of the five information labels for a skin read: its own, or for a
// skin that carries none (Pendrix) the clock's note and four empty texts.
std::array<QString, 5> previewTexts(const Skins::SkinData& skin);

// How far OK's and Apply's steps got.
enum class Stored {
    NotSaved,  // a write was refused
    Saved,     // written, but no clock took F2 (it reads the choice at its next start)
    Signalled, // written and taken by the clock
};

// OK and Apply: writes Dir, Name and Type (the chosen file's, see typeOf) of
// section "Skin" in one store write, then sends F2 without waiting. A write
// that fails ends it silently, with nothing written.
Stored storeChoice(const QString& folder, const QString& name);

// Cancel without a valid skin: writes the cancel marker into Dir.
bool storeCancelMarker();

} // namespace SkinChoice

} // namespace Dialmere::SkinLoad
