/*
 * Reads a whole file into a byte array only when it is a regular file within a byte bound. On Unix
 * the descriptor is opened first and then examined with fstat, so the checks apply to what is
 * actually read; elsewhere QFileInfo checks the path and QFile reads it. `bytes` is cleared first
 * and is set only on Ok.
 */
#include "core/safefile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Dialmere::Core {

FileRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                         Oversize oversize) {
    const bool takeHead = oversize == Oversize::TakeHead;
    bytes.clear();
    if (path.isEmpty() || path.contains(QChar(0)))
        return FileRead::Absent;
#ifdef Q_OS_UNIX
    // Opened without waiting (a FIFO's open would block) and checked on what
    // was opened, so a name swapped meanwhile cannot slip through.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // ENOENT or ENOTDIR mean Absent; any other open error is Failed.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::NotRegular;
    }
    // The stat size only refuses early; a file that grows is caught after reading.
    if (st.st_size > maxBytes && !takeHead) {
        ::close(fd);
        return FileRead::TooLarge;
    }
    // The size may change while we read, and a kernel file reports 0: grow
    // as needed, never beyond one byte past the bound.
    QByteArray data;
    // One spare byte shows growth past the bound: st_size 0 with maxBytes 4096 starts at 1 byte,
    // then doubles to 2, 4 and so on, up to at most 4097.
    data.resize(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (data.size() > maxBytes)
                break;
            data.resize(qsizetype(std::min<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return FileRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes && !takeHead)
        return FileRead::TooLarge;
    // With TakeHead, a file past the bound is cut to exactly maxBytes bytes.
    data.truncate(std::min<qsizetype>(got, qsizetype(maxBytes)));
    bytes = data;
    return FileRead::Ok;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return FileRead::Absent;
    if (!info.isFile())
        return FileRead::NotRegular;
    if (info.size() > maxBytes && !takeHead)
        return FileRead::TooLarge;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileRead::Failed;
    // The spare byte again tells a file that grew since the size check.
    QByteArray data = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return FileRead::Failed;
    if (data.size() > maxBytes && !takeHead)
        return FileRead::TooLarge;
    data.truncate(qsizetype(maxBytes));
    bytes = data;
    return FileRead::Ok;
#endif
}

} // namespace Dialmere::Core
