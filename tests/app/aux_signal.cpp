// The other end of a key signal, for the key signal's tests. It runs in the
// runtime folder of its parent (XDG_RUNTIME_DIR is inherited).
//
//   aux_signal clock [hidden]                 a stand-in clock: prints "listening" or
//                                             "not listening", then "key <code>
//                                             visible=<0|1>" for each key taken;
//                                             ends on 121
//   aux_signal send <code> <wait> <ms>        sends one key, prints "true"/"false" and
//                                             "ms=<elapsed>"; exit 0 when true
//   aux_signal send-bare <code> <wait> <ms>   the same without an application object
//   aux_signal flood                          connects to the clock's socket as fast
//                                             as it can, keeping up to 256 connections
//                                             that say nothing, half a key or junk;
//                                             prints "flooding", runs until killed
#include "app/keysignal.h"
#include "app/keysignalreceiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Dialmere;

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int sendAndTell(int argc, char** argv) {
    if (argc != 5)
        return 2;
    QElapsedTimer timer;
    timer.start();
    const bool took = App::KeySignal::send(QByteArray(argv[2]).toInt(), QByteArray(argv[3]) == "1",
                                           QByteArray(argv[4]).toInt());
    say(took ? "true" : "false");
    say("ms=" + QByteArray::number(timer.elapsed()));
    return took ? 0 : 1;
}

int flood() {
    const QByteArray path = QFile::encodeName(App::KeySignal::serverName());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(addr.sun_path))
        return 2;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const char* const junk[] = {"", "11", "xyz", "zz\n", "fro"};
    std::deque<int> open;
    say("flooding");
    for (unsigned n = 0;; ++n) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            ::close(fd); // the clock's queue is full: at once again
            continue;
        }
        const char* text = junk[n % 5];
        if (*text && ::write(fd, text, std::strlen(text)) < 0)
            errno = 0;
        open.push_back(fd);
        if (open.size() > 256) {
            ::close(open.front());
            open.pop_front();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "send-bare")
        return sendAndTell(argc, argv);
    if (mode == "send") {
        QCoreApplication app(argc, argv);
        return sendAndTell(argc, argv);
    }
    if (mode == "flood") {
        QCoreApplication app(argc, argv);
        return flood();
    }
    if (mode == "clock") {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Dialmere"));
        App::KeySignalReceiver receiver(&window, [&window](int keyCode) {
            say("key " + QByteArray::number(keyCode) +
                " visible=" + QByteArray::number(window.isVisible() ? 1 : 0));
            if (keyCode == App::KeySignal::F10)
                QCoreApplication::quit();
        });
        if (!(argc > 2 && QByteArray(argv[2]) == "hidden"))
            window.show();
        say(receiver.listen() ? "listening" : "not listening");
        return app.exec();
    }
    std::fprintf(stderr, "usage: aux_signal clock|send|send-bare ...\n");
    return 2;
}
