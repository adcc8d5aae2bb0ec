/*
 * Keeps at most one of our translators and one of Qt's installed. Both are held in globals, so
 * each install() removes and deletes the earlier pair before it searches the languages again.
 */
#include "app/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Dialmere::App {

namespace {

QTranslator* g_ours = nullptr;
QTranslator* g_qt = nullptr;

// Takes the pointer by reference, so the global is nulled and a second removal does nothing.
void removeTranslator(QTranslator*& translator) {
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

// Returns null, with the translator deleted, when no file matches the locale or the install is
// refused.
QTranslator* installed(const QLocale& locale, const QString& name, const QString& folder) {
    auto* translator = new QTranslator;
    if (translator->load(locale, name, QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

} // namespace

namespace Translation {

bool install(const QStringList& uiLanguages) {
    removeTranslator(g_ours);
    removeTranslator(g_qt);
    for (const QString& language : uiLanguages) {
        const QLocale locale(language);
        // For example, "en-US" before "de" keeps the texts English even though German exists.
        if (locale.language() == QLocale::English)
            break;
        g_ours = installed(locale, QStringLiteral("dialmere"), QStringLiteral(":/i18n"));
        if (g_ours) {
            // Qt's translation is optional: g_qt may stay null while true is still returned.
            g_qt = installed(locale, QStringLiteral("qtbase"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return true;
        }
    }
    return false;
}

bool installForSystem() {
    return install(QLocale::system().uiLanguages());
}

} // namespace Translation

} // namespace Dialmere::App
