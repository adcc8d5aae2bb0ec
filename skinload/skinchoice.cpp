#include "skinload/skinchoice.h"

#include "skin/inireader.h"
#include "core/keys.h"
#include "app/keysignal.h"
#include "app/seams.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Dialmere::SkinLoad {

namespace SkinChoice {

namespace {
bool saveSkinKey(const Keys::Entry<QString>& key, const QString& value) {
    return Seams::publisher().save(key.sectionText(), key.nameText(), value);
}
} // namespace

bool isSkinSelected() {
    return isValidSkin(Store::get(Keys::Skin::Dir), Store::get(Keys::Skin::Name));
}

QString dirText(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isSkinFile(const QString& file) {
    return !SkinFormat::recogniseType(file).isEmpty();
}

QString typeOf(const QString& file) {
    const QString type = SkinFormat::recogniseType(file);
    return type.isEmpty() ? QLatin1String(Keys::Skin::TypeOwn) : type;
}

Preview readPreview(const QString& file) {
    Preview preview;
    preview.type = typeOf(file);
    if (preview.type == QLatin1String(Keys::Skin::TypePendrix)) {
        // The clock's information box says the same for such a skin.
        preview.texts[0] = QCoreApplication::translate("Skin", "No info available for this skin.");
    } else {
        const SkinFormat::KeyTable& table = SkinFormat::keyTable(preview.type);
        for (int n = 1; n <= 5; ++n)
            preview.texts[n - 1] = readIniValue(file, QLatin1String(table.sections[0]),
                                                QLatin1String(table.keys[n - 1]));
    }
    preview.shown = SkinFormat::pictureValue(file, preview.type, false);
    preview.hidden = SkinFormat::pictureValue(file, preview.type, true);
    preview.transparent = SkinFormat::transColour(file, preview.type);
    return preview;
}

Stored storeChoice(const QString& folder, const QString& name) {
    const QString folderText = dirText(folder);
    // Told before the writes, which a waiting clock reads one at a time.
    const QString type = typeOf(folderText + name);
    if (!saveSkinKey(Keys::Skin::Dir, folderText) || !saveSkinKey(Keys::Skin::Name, name) ||
        !saveSkinKey(Keys::Skin::Type, type))
        return Stored::NotSaved;
    // Never waits: the browser goes on (or ends) at once.
    return Seams::publisher().sendKey(KeySignal::F2, false) ? Stored::Signalled : Stored::Saved;
}

bool storeCancelMarker() {
    return saveSkinKey(Keys::Skin::Dir, QLatin1String(Keys::Skin::CancelMarker));
}

} // namespace SkinChoice

} // namespace Dialmere::SkinLoad
