// The current skin of the clock window: finds it (asking for an imported skin
// file, or starting DMSkinLoad and waiting for its choice), reads it apart
// from the window (SkinReader) and hands what it read to the window, and
// switches the window's two faces.
#pragma once

#include "skin/skinfiles.h"
#include "skin/skinreader.h"

#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>

class QWidget;

namespace Dialmere::Clock {

class FileCommonDialog;
class SkinLoadWait;
class SkinWatch;

// What a skin load does to the clock window; the window implements it.
class SkinHost {
public:
    virtual ~SkinHost() = default;
    // The window's top-left corner on the screen, in logical pixels.
    virtual QPoint screenPlace() const = 0;
    // Hides the window for a load, and makes it anew when a compositor has
    // come or gone since.
    virtual void hideForLoad() = 0;
    virtual void showAfterLoad() = 0;
    virtual bool isQuitting() const = 0;
    virtual void quitProgram() = 0;
    // Starts DMSkinLoad (its process id to `pid` when asked for); says so
    // when it cannot.
    virtual bool startSkinLoad(qint64* pid) = 0;
    // Puts the pictures, the size at `place` and the caption style of `data`
    // on the window.
    virtual void applySkin(const Skins::SkinData& data, QPoint place) = 0;
    // Puts up the hidden (true) or shown face, its outline without `key`.
    virtual void showFace(bool hidden, QRgb key) = 0;
    virtual void setHideMode(bool on) = 0;
    // Parent of the load's message boxes and dialog.
    virtual QWidget* messageParent() = 0;
    // Device pixels per logical pixel on the window's screen: the skin's
    // pictures are read in the variant for it.
    virtual double pictureScale() const { return 1.0; }
};

class Skin {
public:
    explicit Skin(SkinHost& host);
    ~Skin();

    // Chooses the key table for `t`; an empty `t` becomes "dm" (the caller's
    // variable too). Every type but "px" and "ol" gets the "dm" table.
    void setSkinType(QString& t);
    // Loads the current skin and applies it. False when the program must end
    // (the user gave up choosing a skin, or the program is quitting); the
    // window has then stored everything.
    bool InitSkin();
    // The skin information box.
    void aboutSkin();
    // Puts up the hidden (true) or shown (false) face and cuts the window to
    // its outline.
    void setHide(bool bHide);

    // The text of the information box.
    QString aboutText() const;
    bool isLoading() const { return m_loading; }

    // Asks a running wait for DMSkinLoad to look again (the program is
    // ending, so the wait gives up).
    void recheckWait();

    // Whether a change of the current skin's files on disk loads the skin
    // again by itself (for skin authors; on unless switched off in Settings).
    void setWatching(bool on);
    bool isWatching() const { return m_watching; }
    // The watch of the current skin's files (its INI file and pictures).
    SkinWatch& fileWatch() { return *m_watch; }

    QString skinType;
    std::array<QString, 3> sectionNames; // S1..S3 at 0..2
    std::array<QString, 22> keyNames;    // slots 1..22 at 0..21
    QString infoName, infoAuthor, infoEmail, infoWeb, infoAbout;
    qint32 transColor = 0xFF00FF;

private:
    enum class Located { Found, Quit };
    Located locateSkin(QString& dir, QString& name);
    Located waitForSkinLoad(QString& dir, QString& name);
    Located askForSkinFile(QString& dir, QString& name);
    // The information texts of a "dm" or "ol" skin; others leave them.
    void readSkinInfo(const Skins::SkinData& data);
    // A line for each picture the skin names that could not be loaded, and
    // for each size it gives that was refused.
    static QStringList unloadedPictures(const Skins::SkinData& data);
    // Tells the load's problems in one box: a problem already told is not
    // told again (until a load has none), and a new one replaces the box
    // that is up, so reloads never pile boxes up.
    void tellProblems(const QStringList& lines);
    // Stores the skin's Dir and Name (one write, none when unchanged).
    static void storeSkinPlace(const QString& dir, const QString& name);
    // A change of the skin's files: loads it again when it is still a skin.
    void filesChanged();
    void watchFiles(const QString& iniFile, const Skins::SkinData& data);

    SkinHost& m_host;
    std::unique_ptr<FileCommonDialog> m_dialog;
    SkinLoadWait* m_wait = nullptr; // while waiting for DMSkinLoad
    bool m_loading = false;
    QString m_toldProblems;
    QPointer<QWidget> m_problemBox;
    std::unique_ptr<SkinWatch> m_watch;
    QStringList m_skinFiles; // of the skin loaded last
    bool m_watching = true;
};

} // namespace Dialmere::Clock
