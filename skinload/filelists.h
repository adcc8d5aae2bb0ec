// The drive, folder and file lists of the skin browser: the classic trio of
// list controls, carried over to a desktop whose "drives" are places.
//
// - DriveListBox: the places a Linux user has instead of drives: "My skins"
//   (the user's skins folder), "Sample skins" (the installed ones), Home, the
//   file system root and the other mounted volumes. Its drive is a place's
//   folder; choosing one moves the folder list there.
// - DirListBox: the current folder's ancestors (from "/") and its subfolders;
//   a row opens on double-click or Enter. Hidden subfolders are left out.
// - FileListBox: the non-hidden files of a folder that match a pattern (and
//   pass a test, when one is set).
//
// Each raises its change or click event both for the user and for the program,
// as the window's handlers expect; a refill alone never raises one.
#pragma once

#include "app/seams.h"

#include <QComboBox>
#include <QList>
#include <QListWidget>
#include <QString>
#include <functional>

namespace Dialmere::SkinLoad {

// A drive: a place or a mounted volume the user may browse.
struct Volume {
    Volume(QString root = {}, QString label = {}, bool ready = true)
        : root(std::move(root)), label(std::move(label)), ready(ready) {}
    QString root;  // its folder, absolute, no trailing "/" except for "/" itself
    QString label; // volume name, may be empty
    bool ready = true;
    QString name;        // a place's name, shown instead of the folder; empty for a volume
    bool create = false; // made when chosen while missing (the user's skins folder)
};

// What the system tells about one mount, before we decide whether it is a drive.
struct MountInfo {
    QString root;
    QByteArray fsType;
    QString label;
    bool ready = true;
    bool isDir = true; // a file bind-mounted over a file is no drive
};

// Where the drive list's drives come from: systemDrives(), unless a test
// installed another source with Seams::Scoped.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    virtual QList<Volume> volumes() = 0;
};

// The drives among the mounts: pseudo and in-memory file systems, mounts under
// /proc, /sys and /dev, mounts that are not folders and repeated roots are left
// out; "/" is always kept and comes first, the others follow by path.
QList<Volume> drivesFromMounts(const QList<MountInfo>& mounts);

// The drives of this system (QStorageInfo::mountedVolumes through the filter).
QList<Volume> systemDrives();

// The folders of the named places.
struct Places {
    QString mySkins; // the user's skins folder, which may not exist yet
    QString samples; // the installed sample skins; left out when no folder
    QString home;
};

// Where the named places are: systemPlaces(), unless a test installed another
// source with Seams::Scoped.
class PlaceSource {
public:
    virtual ~PlaceSource() = default;
    virtual Places places() = 0;
};

// $XDG_DATA_HOME/dialmere/skins, the clock's "skins" folder (found from this
// program's folder, links followed) and the home folder.
Places systemPlaces();

// The drive list's entries: "My skins", "Sample skins" (when it is a folder)
// and "Home", then the drives with "/" first. A drive whose folder a place
// already has is left out.
QList<Volume> placesAndDrives(const Places& places, const QList<Volume>& drives);

} // namespace Dialmere::SkinLoad

namespace Dialmere::App::Seams {
// systemDrives().
template <> Dialmere::SkinLoad::VolumeSource& real<Dialmere::SkinLoad::VolumeSource>();
// systemPlaces().
template <> Dialmere::SkinLoad::PlaceSource& real<Dialmere::SkinLoad::PlaceSource>();
} // namespace Dialmere::App::Seams

namespace Dialmere::SkinLoad {

// The root of the drive that holds `path`: the longest root that is `path` or
// one of its ancestors. Empty when `path` is not absolute or no drive holds it.
QString driveOfPath(const QList<Volume>& drives, const QString& path);

// `path` made absolute (against the working folder) and clean, without a
// trailing "/" (except "/" itself). Empty for an empty text.
QString normalFolder(const QString& path);

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // The current drive: a place's folder.
    QString drive() const;
    // Sets the drive from a text: the deepest place that holds the path the
    // text names. Raises the change event when the drive changes. False (and
    // nothing changes) when no drive holds it or that drive is not ready.
    bool setDrive(const QString& text);

    // The folder list is now at `folder`: show the place that holds it,
    // without a change event.
    void followFolder(const QString& folder);

    // Reads the places and mounted volumes again, keeping the current drive
    // when it is still there. Done whenever the list is opened.
    void refresh();

    void showPopup() override;

signals:
    void changed();
    // The user picked a drive that cannot be read; the list stays where it was.
    void notReady(const QString& drive);

private:
    void fill(const QList<Volume>& drives);
    void userPicked(int index);
    void select(const QString& root);

    QList<Volume> m_drives;
    QString m_drive;
};

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    // The current folder: absolute, no trailing "/" (except "/").
    QString path() const;
    // Moves the list to `path` (made absolute and clean). Raises the change
    // event when the folder changes; the same folder only refreshes the rows.
    // False (and nothing changes) when it is no folder that can be opened.
    bool setPath(const QString& path);

    // The folder of row `row`, and how deep it is drawn (0 for "/").
    QString rowPath(int row) const;
    int rowLevel(int row) const;

    // Opens the folder of `row`, as a double-click on it does.
    bool openRow(int row);

signals:
    void changed();
    // The user opened a row whose folder cannot be opened.
    void cannotOpen(const QString& path);

private:
    void fill();

    QString m_path;
};

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    // The folder listed: absolute, no trailing "/" (except "/").
    QString path() const;
    // Lists `path` afresh with no row selected, without a click event. False
    // when it is no folder (the list is then empty).
    bool setPath(const QString& path);

    QString pattern() const;
    void setPattern(const QString& pattern);

    // Which of the files that match the pattern are listed, given a file's
    // full path; none set lists them all. Refills the list.
    using FileTest = std::function<bool(const QString& file)>;
    void setFileTest(FileTest test);

    int listCount() const;
    QString list(int row) const; // the file's name, without folder
    int listIndex() const;       // the selected row, -1 when none
    // Selects `row` (-1: none); selecting a row raises the click event.
    void setListIndex(int row);
    // The selected file's name; empty when no row is selected.
    QString fileName() const;

signals:
    // A row was selected, by mouse, keyboard or program (also a mouse click on
    // the row that was already selected).
    void rowClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fill();
    void selectionMoved();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    FileTest m_fileTest;
    int m_lastIndex = -1;
    bool m_filling = false;
};

} // namespace Dialmere::SkinLoad
