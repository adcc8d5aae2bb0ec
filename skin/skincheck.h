// The skin checker for skin authors: reads a skin file the way the clock does
// and tells, line by line, where the clock would fall back to a default or
// refuse something (an unknown key, a value that does not parse, a picture
// that will not load, a caption off the window, a cut text). It loads nothing
// the clock would not load and needs no display.
#pragma once

#include <QList>
#include <QString>

namespace Dialmere::Skins {

namespace SkinCheck {

struct Finding {
    int line = 1; // 1-based; a finding about the whole file is on line 1
    QString text;
};

struct Report {
    // Empty when the file could not be read at all (then `error` says why).
    QString type;
    QString error;
    QList<Finding> findings; // in line order
    bool clean() const { return error.isEmpty() && findings.isEmpty(); }
};

// Checks the skin file `path` in its own format, recognised as the skin
// browser recognises it ("dm", "px" or "ol").
Report check(const QString& path);

// "skin.ini:12: what is wrong", with the file named as the caller gave it.
QString formatFinding(const QString& path, const Finding& finding);

// The nearest of `known` to `name` (letter case ignored) when it is close
// enough to be a slip of the keyboard; empty otherwise.
QString nearestName(const QString& name, const QStringList& known);

} // namespace SkinCheck

} // namespace Dialmere::Skins
