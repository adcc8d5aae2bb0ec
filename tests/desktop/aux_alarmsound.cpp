// Sounds the alarm three times, as a clock whose alarm goes off three times
// would, and says on stdout whether the sound library was mapped before the
// first alarm and after the last, and what each alarm played.
#include "desktop/alarmsound.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {

bool soundLibraryMapped() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcanberra.so");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("mapped before: %d\n", int(soundLibraryMapped()));
    for (int i = 0; i < 3; ++i)
        std::printf("played: %d\n", int(Dialmere::Desktop::AlarmSound::play()));
    std::printf("mapped after: %d\n", int(soundLibraryMapped()));
    return 0;
}
