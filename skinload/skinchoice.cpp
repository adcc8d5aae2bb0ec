#include "skinload/skinchoice.h"

#include "app/keysignal.h"
#include "app/seams.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"

#include <QCoreApplication>

namespace Dialmere::SkinLoad {

namespace SkinChoice {

namespace {
bool saveSkinKey(const Core::Keys::Entry<QString>& key, const QString& value) {
    return App::Seams::publisher().save(key.sectionText(), key.nameText(), value);
}
} // namespace

bool isSkinSelected() {
    return Skins::isValidSkin(Core::Store::get(Core::Keys::Skin::Dir),
                              Core::Store::get(Core::Keys::Skin::Name));
}

QString dirText(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isSkinFile(const QString& file) {
    return !Skins::SkinFormat::recogniseType(file).isEmpty();
}

QString typeOf(const QString& file) {
    const QString type = Skins::SkinFormat::recogniseType(file);
    return type.isEmpty() ? QLatin1String(Core::Keys::Skin::TypeOwn) : type;
}

Skins::SkinData readSkin(const QString& folder, const QString& name,
                         Skins::SkinReader::Pictures pictures, double devicePixelRatio) {
    return Skins::SkinReader::readAnyFormat(dirText(folder), name, Core::twipsPerPixelX(),
                                            Core::twipsPerPixelY(), pictures, devicePixelRatio);
}

std::array<QString, 5> previewTexts(const Skins::SkinData& skin) {
    if (!skin.info) {
        // The clock's information box says the same for such a skin.
        return {QCoreApplication::translate("Skin", "No info available for this skin."),
                {},
                {},
                {},
                {}};
    }
    const Skins::SkinInfo& i = *skin.info;
    return {i.name, i.author, i.email, i.web, i.about};
}

Stored storeChoice(const QString& folder, const QString& name) {
    const QString folderText = dirText(folder);
    // Told before the writes, which a waiting clock reads one at a time.
    const QString type = typeOf(folderText + name);
    // The three in one write: a clock waiting for the choice never reads the
    // new Dir and Name with the old Type.
    namespace K = Core::Keys::Skin;
    if (!App::Seams::publisher().saveAll(K::Dir.sectionText(), {{K::Dir.nameText(), folderText},
                                                                {K::Name.nameText(), name},
                                                                {K::Type.nameText(), type}}))
        return Stored::NotSaved;
    // Never waits: the browser goes on (or ends) at once.
    return App::Seams::publisher().sendKey(App::KeySignal::F2, false) ? Stored::Signalled
                                                                      : Stored::Saved;
}

bool storeCancelMarker() {
    return saveSkinKey(Core::Keys::Skin::Dir, QLatin1String(Core::Keys::Skin::CancelMarker));
}

} // namespace SkinChoice

} // namespace Dialmere::SkinLoad
