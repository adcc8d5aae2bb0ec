// Finding a skin's files the same way in the clock and in the skin browser.
#pragma once

#include <QString>

namespace Dialmere::Skins {

// Whether `dir` followed directly by `name` (joined as they stand) names an
// ordinary, non-hidden file; both texts must be non-empty.
bool isValidSkin(const QString& dir, const QString& name);

// The file a skin's picture value names below `dir` (which ends with "/").
// Skins made on other systems write a backslash between folders and do not
// mind letter case, so a name not found as written is looked up again
// ignoring case. The value is always taken relative to the folder (an
// absolute "/x.png" or "C:\\x.png" too), and "." and ".." are resolved
// in the text; see isInsideFolder for a value that leaves the folder.
QString picturePath(const QString& dir, const QString& value);

// Whether `path` (from picturePath) lies in `dir` or below it, judged by
// the names alone: a value such as "../../secret.png" does not. A link in
// the folder is followed when the picture is loaded, as any file's.
bool isInsideFolder(const QString& dir, const QString& path);

} // namespace Dialmere::Skins
