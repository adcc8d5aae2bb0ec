#include "clock/filecommondialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>

namespace Dialmere::Clock {

namespace {

// Folders and the files the user may run. (A QDir::Executable filter would
// not do: Qt's file model then hides every entry whose other permissions the
// filter does not name, which is all of them.)
class ExecutableProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

// Qt's dialog, which for programs takes only an existing file the user may
// run: a folder typed or chosen is opened, anything else is refused with a
// word, and the dialog stays.
class OpenDialog : public QFileDialog {
public:
    OpenDialog(const QString& title, const QString& directory, const QString& filter,
               bool executablesOnly)
        : QFileDialog(nullptr, title, directory, filter), m_executablesOnly(executablesOnly) {}

    void accept() override {
        if (m_executablesOnly) {
            const QStringList files = selectedFiles();
            const QFileInfo info(files.value(0));
            if (files.size() == 1 && !info.isDir() && !(info.isFile() && info.isExecutable())) {
                QMessageBox::warning(
                    this, windowTitle(),
                    info.exists()
                        ? QCoreApplication::translate("FileCommonDialog", "%1\nis not a program.")
                              .arg(info.fileName())
                        : QCoreApplication::translate("FileCommonDialog", "%1\nFile not found.")
                              .arg(info.fileName()));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_executablesOnly;
};

class QtFileDialogBackend : public FileDialogBackend {
public:
    QStringList getOpenFileNames(const QString& title, const QString& directory,
                                 const QString& qtFilter, bool multiselect,
                                 bool executablesOnly) override {
        OpenDialog dialog(title, directory, qtFilter, executablesOnly);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Nothing requires a skin file to exist: a typed name comes back as
        // well. A program must exist.
        dialog.setFileMode(multiselect       ? QFileDialog::ExistingFiles
                           : executablesOnly ? QFileDialog::ExistingFile
                                             : QFileDialog::AnyFile);
        if (executablesOnly)
            dialog.setProxyModel(new ExecutableProxy(&dialog));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
};

} // namespace

} // namespace Dialmere::Clock

template <>
Dialmere::Clock::FileDialogBackend&
Dialmere::App::Seams::real<Dialmere::Clock::FileDialogBackend>() {
    static Dialmere::Clock::QtFileDialogBackend qtBackend;
    return qtBackend;
}

namespace Dialmere::Clock {

void FileCommonDialog::setFilter(const QString& CustomFilter) {
    m_filterText = CustomFilter;
    m_filter = CustomFilter;
    m_filter.replace(QLatin1Char('|'), QChar(0));
    m_filter += QChar(0);
}

QString FileCommonDialog::qtFilter(const QString& customFilter) {
    const QStringList parts = customFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.isEmpty())
            continue;
        if (description.contains(QLatin1Char('(')) && description.endsWith(QLatin1Char(')')))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString FileCommonDialog::GetFileOpenName(bool Multiselect) {
    m_flags = Multiselect ? FlagsMulti : FlagsSingle;
    const QStringList files = App::Seams::current<FileDialogBackend>().getOpenFileNames(
        m_title, QDir::fromNativeSeparators(m_initialDir), qtFilter(m_filterText), Multiselect,
        m_executablesOnly);
    const QChar nul(0);
    if (files.isEmpty() || files.first().isEmpty())
        return QString(nul);
    if (m_executablesOnly) {
        // Whichever dialog answered: only programs that are there to run.
        for (const QString& f : files) {
            const QFileInfo info(f);
            if (!info.isFile() || !info.isExecutable())
                return QString(nul);
        }
    }
    QString chosen;
    if (files.size() == 1) {
        chosen = files.first();
    } else {
        // Several files: the folder, then each name, NUL-separated.
        chosen = QFileInfo(files.first()).absolutePath();
        for (const QString& f : files)
            chosen += nul + QFileInfo(f).fileName();
    }
    // The chosen text, a NUL, blanks up to the classic length, the final NUL;
    // a path longer than the classic buffer is returned whole.
    QString result = chosen + nul;
    if (result.size() < ResultLength - 1)
        result += QString(ResultLength - 1 - result.size(), QLatin1Char(' '));
    return result + nul;
}

} // namespace Dialmere::Clock
