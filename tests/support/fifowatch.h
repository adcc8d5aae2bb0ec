// A FIFO that tells whether anyone opened it for reading. Code that must never
// open such a file would otherwise hang in open(), and the test with it: a
// helper thread keeps trying to open the writing end without blocking, which
// succeeds only while a reader is there, and closes it at once, so the reader
// reads an empty file and goes on, and the test can fail instead of hanging.
#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWatch {
public:
    explicit FifoWatch(const QString& path) : m_name(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_name.constData(), 0600) == 0;
        m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool made() const { return m_made; }
    // Whether a reader has opened the FIFO so far.
    bool opened() const { return m_opened; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    QByteArray m_name;
    bool m_made = false;
    std::atomic<bool> m_opened{false};
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
