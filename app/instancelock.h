// A lock between programs starting at the same moment (two clocks that must
// not both take the key-signal socket). It is the kernel's lock on a file of
// its own: nothing is written and nothing flushed to disk, and a program that
// dies lets go of it with its files. The file stays where it is; removing it
// would let a waiter and a newcomer each lock a file of the same name.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace Dialmere::App {

class InstanceLock {
public:
    // Takes the lock at `path`, waiting for it at most `timeoutMs`; whether
    // it was had says locked().
    InstanceLock(const QString& path, int timeoutMs);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    std::unique_ptr<QLockFile> m_qtLock; // where there is no flock()
    bool m_locked = false;
};

} // namespace Dialmere::App
