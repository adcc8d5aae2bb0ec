#pragma once

#include <QByteArray>
#include <QString>

namespace Dialmere::Core {

// Reading a file that a stranger or a hand may have put there (a skin, the
// settings store, an autostart entry): only a regular file, after following
// links, and never more than a bound. A pipe would block the reader and a link
// to an endless device would never end, so neither is ever read.
enum class FileRead {
    Ok,         // `bytes` holds the whole file
    Absent,     // no such file
    NotRegular, // a folder, pipe, device or socket: not opened for reading
    TooLarge,   // larger than the bound
    Failed,     // it could not be read
};

// What a file larger than the bound gives: nothing (TooLarge), or its first
// maxBytes bytes (Ok), for readers that look only at a file's beginning.
enum class Oversize { Refuse, TakeHead };

FileRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                         Oversize oversize = Oversize::Refuse);

} // namespace Dialmere::Core
