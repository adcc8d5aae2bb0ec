// What the skin browser offers, shows and stores: which files are skins and of
// which format, what the preview shows of one, the test for a valid stored
// skin, the writes of OK and Apply with the F2 signal, and the cancel marker. Plain
// functions over two small steps (a store write, the key signal), so tests can
// watch the order and make any step fail.
#pragma once

#include "skinfiles.h"
#include "skinformat.h"

#include <QString>
#include <array>
#include <functional>

namespace Dialmere::SkinLoad {

namespace SkinChoice {

// One store write of section "Skin" and the F2 key signal; each says whether
// it worked.
struct Steps {
    std::function<bool(const QString& key, const QString& value)> save;
    std::function<bool()> signal;
};

// The real steps: Store::save and KeySignal::send(F2) without waiting.
Steps realSteps();

// The valid-skin test and picture lookup shared with the clock.
using ::isValidSkin;
using ::picturePath;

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

// What the preview shows of a skin file, read as the clock reads its format:
// the five texts for the information labels, the shown and hidden picture
// values ("ERROR" when it names none) and the colour its outline leaves out.
struct Preview {
    QString type;
    std::array<QString, 5> texts;
    QString shown, hidden;
    qint32 transparent = SkinFormat::Magenta;
};
Preview readPreview(const QString& file);

// OK and Apply: writes Dir, Name and Type (the chosen file's, see typeOf) in
// that order, then sends F2. The first step that fails ends it silently; what
// was written stays. True when every step worked.
bool storeChoice(const QString& folder, const QString& name, const Steps& steps);

// Cancel without a valid skin: writes the cancel marker into Dir.
bool storeCancelMarker(const Steps& steps);

} // namespace SkinChoice

} // namespace Dialmere::SkinLoad
