#include "clock/modulelist.h"

#include "core/keys.h"
#include "core/store.h"

#include <QFileInfo>

#include <algorithm>

namespace Dialmere::Clock {

namespace {
const QString section = QString::fromLatin1(Core::Keys::Section::Modules);
}

ModuleList::ModuleList() : m_elements(1) {}

void ModuleList::restore() {
    m_elements = QList<ModuleEntry>(1);
    m_holding = false;
    int i = 0;
    QString name = Core::Store::get(section, Core::Keys::Modules::nameKey(i), QString());
    while (!name.isEmpty()) {
        const QString path = Core::Store::get(section, Core::Keys::Modules::exeKey(i), QString());
        if (i == 0)
            m_holding = true;
        else
            m_elements.append(ModuleEntry());
        m_elements[i] = {name, path};
        ++i;
        name = Core::Store::get(section, Core::Keys::Modules::nameKey(i), QString());
    }
}

bool ModuleList::store() const {
    // One save for the whole list: a clock killed while storing leaves the
    // old list or the new one, never a mix of both.
    Core::Store::KeyTexts values;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        values.append({Core::Keys::Modules::nameKey(i), m_elements[i].caption});
        values.append({Core::Keys::Modules::exeKey(i), m_elements[i].path});
    }
    values.append({Core::Keys::Modules::nameKey(n), QString()});
    values.append({Core::Keys::Modules::exeKey(n), QString()});
    // Nothing written when the store holds this list already: the end then
    // never waits on the store's lock for nothing.
    const QString absent = QStringLiteral("\x01");
    const bool same = std::all_of(values.cbegin(), values.cend(), [&](const auto& value) {
        return Core::Store::get(section, value.first, absent) == value.second;
    });
    return same || Core::Store::saveAll(section, values);
}

int ModuleList::add(const QString& path) {
    int index;
    if (m_elements.size() == 1 && !m_holding) {
        index = 0;
        m_holding = true;
    } else {
        index = int(m_elements.size());
        m_elements.append(ModuleEntry());
    }
    m_elements[index].path = path;
    m_elements[index].caption = captionFor(path);
    return index;
}

bool ModuleList::remove(int row) {
    const int rows = count();
    if (row < 0 || row >= rows)
        return false;
    for (int i = row; i <= rows - 2; ++i)
        m_elements[i] = m_elements[i + 1];
    if (m_elements.size() > 1)
        m_elements.removeLast();
    if (rows == 1)
        m_holding = false;
    return true;
}

QString ModuleList::captionFor(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const QLatin1String suffix(ExecutableSuffix);
    QString caption = fileName;
    if (caption.endsWith(suffix, Qt::CaseInsensitive))
        caption.chop(suffix.size());
    // An empty caption would end the stored list early and hide the entries
    // after it, so a caption always shows something.
    if (caption.isEmpty())
        caption = fileName.isEmpty() ? path : fileName;
    return caption;
}

} // namespace Dialmere::Clock
