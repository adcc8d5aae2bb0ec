/*
 * Fills the skin browser's three lists and keeps them in step with the file system. The drive
 * combo box shows named places followed by the filtered mounted volumes, both read through
 * replaceable seam sources, and maps any path to the deepest entry that holds it. The folder list
 * shows the ancestors of the current folder followed by its subfolders, indented by level. The
 * file list shows the files that match the pattern and the optional test. Each list rebuilds its
 * rows in a private fill() with its own signals held back, so only a move made by the user or the
 * program reaches the window's handlers.
 */
#include "skinload/filelists.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace Dialmere::SkinLoad {

namespace {

// Item roles above Qt::UserRole: the row's full folder, its depth in the tree, and how many indent
// steps the delegate draws.
constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int IndentRole = Qt::UserRole + 2;
// Pixels each level of the folder list is drawn further right.
constexpr int IndentPixels = 8;
// Levels drawn indented: the current folder's subfolders, the current folder
// and its nearest ancestors; the ancestors above them stand at the left edge.
// A deeper indent would leave the narrow list no room for the names.
constexpr int IndentedLevels = 3;

class SystemVolumes : public VolumeSource {
public:
    QList<Volume> volumes() override { return systemDrives(); }
};

class SystemPlaces : public PlaceSource {
public:
    Places places() override { return systemPlaces(); }
};

// Reads both sources through the seams, so a source installed by a test replaces the system's
// places and mounts everywhere the list is filled.
QList<Volume> currentDrives() {
    return placesAndDrives(App::Seams::current<PlaceSource>().places(),
                           App::Seams::current<VolumeSource>().volumes());
}

// Translation context for the place names; it must match the literal given to each
// QT_TRANSLATE_NOOP below, or the translation lookup finds nothing.
const char* const PlaceContext = "Dialmere::SkinLoad::DriveListBox";

// File systems that hold no files of the user: kernel interfaces, memory
// backed scratch space and read-only application images.
bool isPseudoFileSystem(const QByteArray& type) {
    // Built once on first use; the types are compared exactly, so a type such as "fuse.sshfs" that
    // is not in the set counts as a real drive.
    static const QSet<QByteArray> pseudo = {
        "proc",     "sysfs",           "devtmpfs",    "devpts",        "tmpfs",    "ramfs",
        "cgroup",   "cgroup2",         "securityfs",  "pstore",        "efivarfs", "bpf",
        "debugfs",  "tracefs",         "configfs",    "fusectl",       "mqueue",   "hugetlbfs",
        "autofs",   "binfmt_misc",     "rpc_pipefs",  "nfsd",          "nsfs",     "selinuxfs",
        "squashfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "none",
    };
    return pseudo.contains(type);
}

bool isUnder(const QString& path, const QString& root) {
    // Under "/" lies every absolute path; otherwise a trailing "/" is required, so "/homework" is
    // not under "/home" but "/home/u" is.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// A folder the lists can show: one we may both enter and list.
bool isOpenableFolder(const QString& path) {
    // A folder needs both the read bit (to list it) and the execute bit (to enter it).
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Moves only the left edge, so the icon and text shift right while the selection highlight
    // still fills the row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Widens the hint by the same indent, so an indented row asks for room for its whole name.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex& index) {
        return index.data(IndentRole).toInt() * IndentPixels;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Free functions

QString normalFolder(const QString& path) {
    // An empty text stays empty, so callers can reject it; otherwise, with the working folder
    // "/home/u", "skins/../x" becomes "/home/u/x".
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
}

QList<Volume> drivesFromMounts(const QList<MountInfo>& mounts) {
    QList<Volume> drives;
    QSet<QString> seen;
    for (const MountInfo& m : mounts) {
        // The raw root is also checked for being absolute, because normalFolder would otherwise
        // resolve a relative root against the working folder.
        const QString root = normalFolder(m.root);
        if (root.isEmpty() || !QDir::isAbsolutePath(m.root) || seen.contains(root))
            continue;
        // "/" skips the type, folder and system-path filters, so it is kept whatever file system
        // it reports.
        const bool isRoot = root == QLatin1String("/");
        if (!isRoot) {
            if (!m.isDir || isPseudoFileSystem(m.fsType))
                continue;
            // The filesystem type alone does not exclude every mount under these kernel trees, so
            // they are also excluded by path.
            if (isUnder(root, QStringLiteral("/proc")) || isUnder(root, QStringLiteral("/sys")) ||
                isUnder(root, QStringLiteral("/dev")))
                continue;
        }
        // A root that is mounted several times appears only once: the first mount wins and keeps
        // its label and readiness.
        seen.insert(root);
        drives.append(Volume{root, m.label, m.ready});
    }
    // A stable sort puts "/" first, then the other roots in plain string order, e.g. "/", "/boot",
    // "/media/usb".
    std::stable_sort(drives.begin(), drives.end(), [](const Volume& a, const Volume& b) {
        const bool aRoot = a.root == QLatin1String("/");
        const bool bRoot = b.root == QLatin1String("/");
        if (aRoot != bRoot)
            return aRoot;
        return a.root < b.root;
    });
    return drives;
}

QList<Volume> systemDrives() {
    QList<MountInfo> mounts;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& v : volumes) {
        MountInfo m;
        m.root = v.rootPath();
        m.fsType = v.fileSystemType();
        m.label = v.name();
        // A volume that is listed but not ready stays in the list marked not ready, so picking it
        // reports notReady instead of opening it.
        m.ready = v.isValid() && v.isReady();
        m.isDir = QFileInfo(m.root).isDir();
        mounts.append(m);
    }
    return drivesFromMounts(mounts);
}

Places systemPlaces() {
    Places places;
    places.mySkins = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/dialmere/skins");
    // The modules run from the "modules" folder beside the clock, whose
    // "skins" folder (a link, once installed) holds the samples.
    places.samples = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../skins"))
                         .canonicalFilePath();
    places.home = QDir::homePath();
    return places;
}

QList<Volume> placesAndDrives(const Places& places, const QList<Volume>& drives) {
    QList<Volume> all;
    QSet<QString> seen;
    // Every root is cleaned before the duplicate check, so "/home/u/" and "/home/u" count as one
    // entry.
    const auto add = [&](Volume v) {
        v.root = normalFolder(v.root);
        if (v.root.isEmpty() || seen.contains(v.root))
            return;
        seen.insert(v.root);
        all.append(v);
    };
    const auto place = [](const QString& root, const char* name, bool create = false) {
        Volume v;
        v.root = root;
        v.name = QCoreApplication::translate(PlaceContext, name);
        v.create = create;
        return v;
    };
    // Places are added before drives, so a volume mounted at the home folder appears once, as
    // "Home" with a folder icon.
    if (!places.mySkins.isEmpty())
        add(place(places.mySkins, QT_TRANSLATE_NOOP("Dialmere::SkinLoad::DriveListBox", "My skins"),
                  true));
    if (!places.samples.isEmpty() && QFileInfo(places.samples).isDir())
        add(place(places.samples,
                  QT_TRANSLATE_NOOP("Dialmere::SkinLoad::DriveListBox", "Sample skins")));
    if (!places.home.isEmpty())
        add(place(places.home, QT_TRANSLATE_NOOP("Dialmere::SkinLoad::DriveListBox", "Home")));
    for (const Volume& v : drives)
        add(v);
    return all;
}

} // namespace Dialmere::SkinLoad

// A function-local static, made on first use and kept for the rest of the program's run.
template <>
Dialmere::SkinLoad::VolumeSource& Dialmere::App::Seams::real<Dialmere::SkinLoad::VolumeSource>() {
    static Dialmere::SkinLoad::SystemVolumes volumes;
    return volumes;
}

template <>
Dialmere::SkinLoad::PlaceSource& Dialmere::App::Seams::real<Dialmere::SkinLoad::PlaceSource>() {
    static Dialmere::SkinLoad::SystemPlaces places;
    return places;
}

namespace Dialmere::SkinLoad {

// Takes the longest matching root: with "/" and "/home/u" both present, "/home/u/skins" gives
// "/home/u", so a place wins over the volume beneath it.
QString driveOfPath(const QList<Volume>& drives, const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return QString();
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (const Volume& v : drives) {
        if (isUnder(clean, v.root) && v.root.size() > best.size())
            best = v.root;
    }
    return best;
}

// ---------------------------------------------------------------------------
// DriveListBox

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    // The current drive starts as the one holding the working folder; it is empty when no entry
    // holds it, and then no row is selected.
    fill(currentDrives());
    m_drive = driveOfPath(m_drives, QDir::currentPath());
    select(m_drive);
    // activated is raised only for user choices, so the program's own setCurrentIndex calls never
    // reach userPicked.
    connect(this, qOverload<int>(&QComboBox::activated), this, &DriveListBox::userPicked);
}

QString DriveListBox::drive() const {
    return m_drive;
}

bool DriveListBox::setDrive(const QString& text) {
    const QString root = driveOfPath(m_drives, normalFolder(text));
    if (root.isEmpty())
        return false;
    // root comes from driveOfPath over m_drives, so an entry with that root exists and the
    // iterator needs no end check.
    const auto it = std::find_if(m_drives.cbegin(), m_drives.cend(),
                                 [&](const Volume& v) { return v.root == root; });
    if (!it->ready || !isOpenableFolder(root))
        return false;
    // An unchanged drive succeeds without raising changed.
    if (root == m_drive)
        return true;
    m_drive = root;
    select(root);
    emit changed();
    return true;
}

void DriveListBox::followFolder(const QString& folder) {
    const QString root = driveOfPath(m_drives, folder);
    if (root.isEmpty())
        return;
    m_drive = root;
    select(root);
}

// When the current drive's volume is gone, falls back to the drive that still holds its folder,
// e.g. "/media/usb" becomes "/".
void DriveListBox::refresh() {
    fill(currentDrives());
    if (std::none_of(m_drives.cbegin(), m_drives.cend(),
                     [&](const Volume& v) { return v.root == m_drive; }))
        m_drive = driveOfPath(m_drives, m_drive); // its volume was taken away
    select(m_drive);
}

void DriveListBox::showPopup() {
    refresh();
    QComboBox::showPopup();
}

void DriveListBox::fill(const QList<Volume>& drives) {
    m_drives = drives;
    // Blocked so that clear() and addItem() change the current index without raising signals while
    // m_drives and the rows are rebuilt.
    const QSignalBlocker block(this);
    clear();
    const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    for (const Volume& v : drives) {
        QString text = v.name;
        if (text.isEmpty())
            text = v.label.isEmpty() ? v.root
                                     : v.root + QLatin1String(" [") + v.label + QLatin1Char(']');
        // Item data holds the root, which select() finds with findData; places get a folder icon
        // and volumes a drive icon.
        addItem(v.name.isEmpty() ? drive : folder, text, v.root);
        // A place's name says what it is; its folder is in the tooltip.
        setItemData(count() - 1, v.root, Qt::ToolTipRole);
    }
}

void DriveListBox::userPicked(int index) {
    // Rows were added one per entry of m_drives in order, so a row index is also an index into
    // m_drives.
    if (index < 0 || index >= m_drives.size())
        return;
    const Volume& picked = m_drives.at(index);
    // The user's skins folder is where the README sends their skins: choosing
    // it makes it, as the launcher does on the first start.
    if (picked.create && !QFileInfo::exists(picked.root))
        QDir().mkpath(picked.root);
    if (!picked.ready || !isOpenableFolder(picked.root)) {
        const QString root = picked.root;
        // Restores the row of the previous drive, since the combo box has already moved to the
        // refused one.
        select(m_drive);
        emit notReady(root);
        return;
    }
    // Chosen again, the place is a way back to its folder: a change all the
    // same for the folder list.
    m_drive = picked.root;
    emit changed();
}

void DriveListBox::select(const QString& root) {
    // findData gives -1 for a root not in the list, which leaves no row shown.
    const QSignalBlocker block(this);
    setCurrentIndex(findData(root));
}

// ---------------------------------------------------------------------------
// DirListBox

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    // Long names are cut short, as in a classic folder list.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // itemActivated comes from a double-click or Enter, as the style decides.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openRow(row(item)); });
    // m_path starts empty, so this emits changed before any handler can be connected.
    setPath(QDir::currentPath());
}

QString DirListBox::path() const {
    return m_path;
}

bool DirListBox::setPath(const QString& path) {
    const QString folder = normalFolder(path);
    if (folder.isEmpty() || !isOpenableFolder(folder))
        return false;
    // The rows are refilled even for the same folder, so subfolders made or removed since the last
    // fill are shown.
    const bool moved = folder != m_path;
    m_path = folder;
    fill();
    if (moved)
        emit changed();
    return true;
}

QString DirListBox::rowPath(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(PathRole).toString() : QString();
}

int DirListBox::rowLevel(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(LevelRole).toInt() : -1;
}

bool DirListBox::openRow(int row) {
    const QString target = rowPath(row);
    if (target.isEmpty())
        return false;
    if (!setPath(target)) {
        emit cannotOpen(target);
        return false;
    }
    return true;
}

void DirListBox::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The ancestors from "/" down to the current folder, each one level deeper.
    const QStringList parts = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Example: "/home/u/skins" gives rows "/", "home", "u", "skins" at levels 0 to 3 and
    // subfolders at 4; with IndentedLevels 3 the indents are 0, 0, 1, 2 and 3.
    const int deepest = int(parts.size()) + 1; // the subfolders' level
    const auto addRow = [&](const QIcon& icon, const QString& text, const QString& path,
                            int level) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(PathRole, path);
        item->setData(LevelRole, level);
        // The outer qMax keeps the top ancestors at indent 0 rather than a negative value; for "/"
        // deepest is 1, so nothing is shifted.
        item->setData(IndentRole, qMax(0, level - qMax(0, deepest - IndentedLevels)));
        // A name too long for the narrow list is cut short; the tooltip has it whole.
        item->setToolTip(text);
    };
    QString walked;
    for (int level = 0; level <= parts.size(); ++level) {
        QString text;
        if (level == 0) {
            walked = QStringLiteral("/");
            text = walked;
        } else {
            text = parts.at(level - 1);
            // Joins without doubling the slash after the root, so the paths run "/", "/home",
            // "/home/u".
            walked = (walked == QLatin1String("/") ? walked : walked + QLatin1Char('/')) + text;
        }
        addRow(open, text, walked, level);
    }
    // The current folder is the last ancestor row, at index parts.size().
    const int currentRow = parts.size();

    // Its subfolders, one level deeper still. Hidden ones are left out.
    const QStringList subfolders = QDir(m_path).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    const QString prefix = m_path == QLatin1String("/") ? m_path : m_path + QLatin1Char('/');
    for (const QString& name : subfolders)
        addRow(closed, name, prefix + name, deepest);
    setCurrentRow(currentRow);
    // Centres the current folder, so its nearest ancestors and first subfolders stay in view in a
    // deep tree.
    scrollToItem(item(currentRow), QAbstractItemView::PositionAtCenter);
}

// ---------------------------------------------------------------------------
// FileListBox

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileListBox::selectionMoved);
    setPath(QDir::currentPath());
}

QString FileListBox::path() const {
    return m_path;
}

bool FileListBox::setPath(const QString& path) {
    const QString folder = normalFolder(path);
    // The path is kept and listed even when it is not a folder; QDir then lists nothing, so the
    // list is empty and the result is false.
    m_path = folder;
    fill();
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString FileListBox::pattern() const {
    return m_pattern;
}

void FileListBox::setPattern(const QString& pattern) {
    // Setting the same pattern again keeps the rows and the selection.
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    fill();
}

void FileListBox::setFileTest(FileTest test) {
    m_fileTest = std::move(test);
    fill();
}

int FileListBox::listCount() const {
    return count();
}

QString FileListBox::list(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

int FileListBox::listIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void FileListBox::setListIndex(int row) {
    if (row < 0 || row >= count()) {
        clearSelection();
        return;
    }
    // selectionChanged leads to selectionMoved, which raises rowClicked; reselecting the row that
    // is already selected changes nothing and raises no event.
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QString FileListBox::fileName() const {
    return list(listIndex());
}

void FileListBox::mousePressEvent(QMouseEvent* event) {
    const int before = listIndex();
    // The base handler may move the selection, and then selectionMoved has already raised the
    // event.
    QListWidget::mousePressEvent(event);
    // A click on the row that stays selected is a click all the same.
    if (event->button() == Qt::LeftButton && before >= 0 && listIndex() == before &&
        indexAt(event->position().toPoint()).row() == before)
        emit rowClicked();
}

void FileListBox::fill() {
    // m_filling stops selectionMoved from reporting the changes made by clear() and
    // clearSelection() as clicks.
    m_filling = true;
    clear();
    if (!m_path.isEmpty()) {
        // QDir::Files without QDir::Hidden and QDir::System: ordinary visible
        // files only (no broken links, pipes or devices). Patterns ignore case.
        const QStringList names = QDir(m_path).entryList(
            QStringList{m_pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
        const QString prefix = m_path == QLatin1String("/") ? m_path : m_path + QLatin1Char('/');
        for (const QString& name : names) {
            // The test receives the full path, while the row shows only the name.
            if (m_fileTest && !m_fileTest(prefix + name))
                continue;
            auto* item = new QListWidgetItem(name, this);
            item->setToolTip(name); // a long name is cut short in the list
        }
    }
    clearSelection();
    // Reset to -1 so that selecting any row after a refill, even the row that was selected before,
    // counts as a move.
    m_lastIndex = -1;
    m_filling = false;
}

void FileListBox::selectionMoved() {
    if (m_filling)
        return;
    const int index = listIndex();
    if (index == m_lastIndex)
        return;
    m_lastIndex = index;
    // Clearing the selection updates m_lastIndex but raises no click.
    if (index >= 0)
        emit rowClicked();
}

} // namespace Dialmere::SkinLoad
