// The programs' texts in the user's language. English is the language the
// texts are written in; other languages come from translations built into
// every program. A language without a translation leaves the texts English.
#pragma once

#include <QStringList>

namespace Dialmere::App {

namespace Translation {

// Installs our translation, and Qt's own for the same language when it is
// there (standard buttons, the file dialog), for the first of `uiLanguages`
// (most wanted first, as QLocale::uiLanguages() lists them) that we have.
// An English entry ends the search: "en:de" stays English. Replaces what an
// earlier call installed. True when a translation was installed.
bool install(const QStringList& uiLanguages);

// The same for the system's languages; every program calls it at start.
bool installForSystem();

} // namespace Translation

} // namespace Dialmere::App
