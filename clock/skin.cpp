#include "clock/skin.h"

#include "app/seams.h"
#include "clock/filecommondialog.h"
#include "clock/skinloadwait.h"
#include "clock/skinwatch.h"
#include "core/keys.h"
#include "core/store.h"
#include "core/twips.h"
#include "skin/modskin.h"
#include "skin/skinformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace Dialmere::Clock {

namespace {

QString appDir() {
    return QCoreApplication::applicationDirPath();
}

} // namespace

Skin::Skin(SkinHost& host) : m_host(host), m_watch(std::make_unique<SkinWatch>()) {
    QObject::connect(m_watch.get(), &SkinWatch::changed, m_watch.get(), [this] { filesChanged(); });
}

Skin::~Skin() = default;

void Skin::setSkinType(QString& t) {
    if (t.isEmpty())
        t = QLatin1String(Core::Keys::Skin::TypeOwn);
    skinType = t;
    const Skins::SkinFormat::KeyTable& table = Skins::SkinFormat::keyTable(t);
    for (int i = 0; i < 3; ++i)
        sectionNames[i] = QLatin1String(table.sections[i]);
    for (int i = 0; i < 22; ++i)
        keyNames[i] = QLatin1String(table.keys[i]);
}

bool Skin::InitSkin() {
    if (m_loading)
        return true;
    m_loading = true;
    // The window keeps its place across loads; taken before it is hidden.
    const QPoint place = m_host.screenPlace();
    m_host.hideForLoad();
    QString dir, name;
    if (locateSkin(dir, name) == Located::Quit) {
        m_loading = false;
        m_host.quitProgram();
        return false;
    }
    const Skins::SkinData data =
        Skins::SkinReader::read(dir, name, skinType, Core::twipsPerPixelX(), Core::twipsPerPixelY(),
                                Skins::SkinReader::Pictures::Both, m_host.pictureScale());
    readSkinInfo(data);
    m_host.applySkin(data, place);
    storeSkinPlace(dir, name);
    watchFiles(dir + name, data);

    transColor = data.transColor;
    m_host.setHideMode(false);
    setHide(false);
    m_loading = false;
    if (m_host.isQuitting())
        return false;
    m_host.showAfterLoad();
    tellProblems(unloadedPictures(data));
    return true;
}

void Skin::tellProblems(const QStringList& lines) {
    const QString text = lines.join(QLatin1Char('\n'));
    if (text == m_toldProblems)
        return; // told already, or nothing to tell once more
    m_toldProblems = text;
    // A box still up after a load without problems stays for the user to read.
    if (text.isEmpty())
        return;
    if (m_problemBox)
        m_problemBox->close(); // the problem has changed: its box goes
    // Not modal: the clock goes on, with its earlier picture or a plain face.
    m_problemBox =
        App::Seams::messages().tell(m_host.messageParent(), QMessageBox::Warning,
                                    QCoreApplication::translate("Skin", "Skin Picture"), text);
}

void Skin::storeSkinPlace(const QString& dir, const QString& name) {
    namespace K = Core::Keys::Skin;
    // Mostly what the store holds already: then nothing is written, and a
    // store whose lock another program holds costs the load no wait.
    if (Core::Store::get(K::Dir) == dir && Core::Store::get(K::Name) == name)
        return;
    if (!Core::Store::saveAll(K::Dir.sectionText(),
                              {{K::Dir.nameText(), dir}, {K::Name.nameText(), name}}))
        std::fprintf(
            stderr, "Dialmere: the chosen skin could not be stored in %s.\n",
            QFile::encodeName(QDir::toNativeSeparators(Core::Store::filePath())).constData());
}

QStringList Skin::unloadedPictures(const Skins::SkinData& data) {
    QStringList lines;
    for (const Skins::SkinPicture* picture : {&data.shown, &data.hidden}) {
        // A file named for both faces is told of once.
        if (!picture->named() || picture->loaded() ||
            (picture == &data.hidden && picture->path == data.shown.path))
            continue;
        lines.append(QCoreApplication::translate("Skin", "The picture %1 could not be loaded: %2.")
                         .arg(QDir::toNativeSeparators(picture->path),
                              Skins::pictureErrorText(picture->error)));
    }
    if (data.refusedWindow)
        lines.append(Skins::refusedWindowText(*data.refusedWindow));
    if (data.refusedCaption)
        lines.append(Skins::refusedCaptionText(*data.refusedCaption));
    return lines;
}

void Skin::setWatching(bool on) {
    if (on == m_watching)
        return;
    m_watching = on;
    m_watch->watch(on ? m_skinFiles : QStringList());
}

void Skin::watchFiles(const QString& iniFile, const Skins::SkinData& data) {
    m_skinFiles = {iniFile, data.shown.path, data.hidden.path};
    if (m_watching)
        m_watch->watch(m_skinFiles);
}

void Skin::filesChanged() {
    if (m_loading || !m_watching)
        return;
    // A skin whose INI file is gone for a moment (an editor between writing
    // and renaming) is left as it is: the watch sees it come back. Never a
    // reason to ask for another skin.
    const QString dir = Core::Store::get(Core::Keys::Skin::Dir);
    const QString name = Core::Store::get(Core::Keys::Skin::Name);
    if (!Skins::isValidSkin(dir, name))
        return;
    InitSkin();
}

Skin::Located Skin::locateSkin(QString& dir, QString& name) {
    dir = Core::Store::get(Core::Keys::Skin::Dir);
    name = Core::Store::get(Core::Keys::Skin::Name);
    QString type = Core::Store::get(Core::Keys::Skin::Type);
    setSkinType(type);
    if (dir == QLatin1String(Core::Keys::Skin::CancelMarker))
        Core::Store::saveKey(Core::Keys::Skin::Dir, QString());
    if (Skins::isValidSkin(dir, name))
        return Located::Found;
    if (skinType == QLatin1String(Core::Keys::Skin::TypeOwn))
        return waitForSkinLoad(dir, name);
    return askForSkinFile(dir, name);
}

Skin::Located Skin::waitForSkinLoad(QString& dir, QString& name) {
    using namespace Core::Keys;
    qint64 pid = 0;
    if (!m_host.startSkinLoad(&pid))
        return Located::Quit; // the user has been told which program is missing

    // Read the store whenever it changes or the browser ends, until
    // DMSkinLoad has stored a skin or given up.
    SkinLoadWait wait(Core::Store::filePath(), pid);
    m_wait = &wait;
    Located result = Located::Quit;
    wait.run([&] {
        if (m_host.isQuitting())
            return true;
        const bool running = wait.processRunning();
        dir = Core::Store::get(Core::Keys::Skin::Dir);
        name = Core::Store::get(Core::Keys::Skin::Name);
        skinType = Core::Store::get(Core::Keys::Skin::Type);
        if (Skins::isValidSkin(dir, name)) {
            result = Located::Found;
            return true;
        }
        // Given up, or closed without a word: either way no skin comes.
        return dir == QLatin1String(Core::Keys::Skin::CancelMarker) || !running;
    });
    m_wait = nullptr;
    // The browser stores the type of the skin it chose ("px" and "ol" too):
    // the key table must be that type's.
    if (result == Located::Found)
        setSkinType(skinType);
    return result;
}

void Skin::recheckWait() {
    if (m_wait)
        m_wait->recheck();
}

Skin::Located Skin::askForSkinFile(QString& dir, QString& name) {
    if (!m_dialog)
        m_dialog = std::make_unique<FileCommonDialog>();
    for (;;) {
        m_dialog->setFilter(QCoreApplication::translate("Skin", "Skins|*.ini"));
        m_dialog->setInitialDirectory(appDir() + QStringLiteral("/skins"));
        m_dialog->setWindowTitle(QCoreApplication::translate("Skin", "Load Skin"));
        const QString result = m_dialog->GetFileOpenName(false);
        const QString chosen = result.left(result.indexOf(QChar(0)));
        const int slash = chosen.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            dir = chosen.left(slash + 1);
            name = chosen.mid(slash + 1);
        } else {
            dir = chosen; // names no folder: the skin is not valid
        }
        if (Skins::isValidSkin(dir, name))
            return Located::Found;
        if (m_host.isQuitting())
            return Located::Quit;
        const auto button = App::Seams::messages().ask(
            m_host.messageParent(), QMessageBox::NoIcon,
            QCoreApplication::translate("Skin", "Error"),
            QCoreApplication::translate(
                "Skin", "You have not chosen a skin. Press OK to try again or Cancel to quit."),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (button != QMessageBox::Ok)
            return Located::Quit;
    }
}

void Skin::readSkinInfo(const Skins::SkinData& data) {
    if (!data.info)
        return;
    infoName = data.info->name;
    infoAuthor = data.info->author;
    infoEmail = data.info->email;
    infoWeb = data.info->web;
    infoAbout = data.info->about;
}

QString Skin::aboutText() const {
    if (skinType == QLatin1String(Core::Keys::Skin::TypePendrix))
        return QCoreApplication::translate("Skin", "No info available for this skin.");
    const QChar lf(10);
    return infoName + lf + infoAuthor + lf + infoEmail + lf + infoWeb + lf + lf + infoAbout;
}

void Skin::aboutSkin() {
    App::Seams::messages().ask(m_host.messageParent(), QMessageBox::Information,
                               QCoreApplication::translate("Skin", "About Skin"), aboutText(),
                               QMessageBox::Ok);
}

void Skin::setHide(bool bHide) {
    m_host.showFace(bHide, Skins::colourValueToRgb(transColor));
}

} // namespace Dialmere::Clock
