// A second program using the settings store, for the store's tests. It runs in
// the store of its parent (XDG_CONFIG_HOME is inherited).
//
//   aux_store get <section> <key> <default>   prints the value (UTF-8)
//   aux_store set <section> <key> <text>     saves; exit 0 when saved, 3 if not
//   aux_store hammer <section> <key> <count>  saves "v0001".."v<count>", each
//                                             read back at once; exit 1 on a miss
//   aux_store serve <section> <key>           saves each line of stdin, answers
//                                             "ok" or "fail" per line
//   aux_store holdlock                        takes the store's lock, says
//                                             "locked" and waits to be killed
//   aux_store busy <seconds>                  takes the store's lock, says
//                                             "locked", keeps saving [Busy]
//                                             Tick=1, 2, ... under it every
//                                             200 ms for that long, then ends
//   aux_store contend <section> <prefix> <count>
//                                             saves <prefix>0..<prefix><count-1>
//                                             and prints "<failed saves> <ms>"
//   aux_store spawn <program> [arguments]     starts the program as a helper
//                                             that ends with this one, prints
//                                             its id and ends at a line on stdin
#include "app/seams.h"
#include "core/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Dialmere;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const QString section = args.value(2);
    const QString key = args.value(3);

    if (mode == QLatin1String("get") && args.size() == 5) {
        const QByteArray out = Core::Store::get(section, key, args.value(4)).toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 0;
    }
    if (mode == QLatin1String("set") && args.size() == 5)
        return Core::Store::save(section, key, args.value(4)) ? 0 : 3;
    if (mode == QLatin1String("hammer") && args.size() == 5) {
        const int count = args.value(4).toInt();
        for (int i = 1; i <= count; ++i) {
            const QString value = QStringLiteral("v%1").arg(i, 4, 10, QLatin1Char('0'));
            if (!Core::Store::save(section, key, value) ||
                Core::Store::get(section, key, {}) != value) {
                std::fprintf(stderr, "lost %s at %d\n", qPrintable(key), i);
                return 1;
            }
        }
        return 0;
    }
    if (mode == QLatin1String("serve") && args.size() == 4) {
        std::string line;
        while (std::getline(std::cin, line)) {
            const bool ok = Core::Store::save(section, key, QString::fromStdString(line));
            std::cout << (ok ? "ok" : "fail") << std::endl;
        }
        return 0;
    }
    if (mode == QLatin1String("holdlock")) {
        QLockFile lock(Core::Store::filePath() + QLatin1String(".lock"));
        if (!lock.tryLock(5000))
            return 1;
        std::cout << "locked" << std::endl;
        for (;;)
            QThread::sleep(60);
    }
    if (mode == QLatin1String("busy") && args.size() == 3) {
        // A slow writer that makes progress: what it saves changes the file.
        QDir().mkpath(QFileInfo(Core::Store::filePath()).absolutePath());
        QLockFile lock(Core::Store::filePath() + QLatin1String(".lock"));
        if (!lock.tryLock(5000))
            return 1;
        std::cout << "locked" << std::endl;
        QElapsedTimer timer;
        timer.start();
        for (int tick = 1; timer.elapsed() < args.value(2).toInt() * 1000; ++tick) {
            QSaveFile f(Core::Store::filePath());
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write("[Busy]\nTick=" + QByteArray::number(tick) + "\n");
            if (!f.commit())
                return 1;
            QThread::msleep(200);
        }
        return 0;
    }
    if (mode == QLatin1String("contend") && args.size() == 5) {
        const int count = args.value(4).toInt();
        int failed = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            if (!Core::Store::save(section, key + QString::number(i), QStringLiteral("v%1").arg(i)))
                ++failed;
        }
        std::cout << failed << ' ' << timer.elapsed() << std::endl;
        return 0;
    }
    if (mode == QLatin1String("spawn") && args.size() >= 3) {
        qint64 pid = 0;
        if (!App::Seams::processes().startChild(args.value(2), args.mid(3), &pid))
            return 1;
        std::cout << pid << std::endl;
        std::string line;
        std::getline(std::cin, line); // ends normally when told to
        return 0;
    }
    std::fprintf(stderr, "usage: aux_store get|set|hammer|serve|holdlock|contend|spawn ...\n");
    return 2;
}
