// The settings store on the paths the programs take: a save of one changed
// key (the clock closing, a dialog's Apply), a save of a value already stored,
// a get of an unchanged file (the clock's minute check), the module list of
// 40 entries saved in one go, and a save into a store grown to N keys. The
// store lives in a temporary folder; nobody else writes it.
#include "core/store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Dialmere;

namespace {

// A store as the programs leave it after some use.
void fillTypical() {
    const Core::Store::KeyTexts settings = {
        {"LeftStart", "1500"},      {"TopStart", "3000"},
        {"OnTop", "False"},         {"Dock", "1"},
        {"DockDistance", "20"},     {"DateToolTip", "1"},
        {"TimeFormat", "hh:mm:ss"}, {"DateFormat", "mmm d, yyyy"},
        {"QuickShow", "1"},         {"ShowTime", "3"},
        {"Version", "1.1.0"}};
    Core::Store::saveAll("Settings", settings);
    Core::Store::saveAll("Skin", Core::Store::KeyTexts{{"Dir", "/usr/share/dialmere/skins/"},
                                                       {"Name", "Steel Blue.ini"},
                                                       {"Type", "dm"}});
    Core::Store::saveAll("Alarm", Core::Store::KeyTexts{{"Time", "07:30:00"},
                                                        {"Message", "Wake up, it is 7:30!"},
                                                        {"Program", "calc.exe"},
                                                        {"Type", "0"}});
    Core::Store::KeyTexts modules;
    for (int i = 0; i < 5; ++i) {
        modules.append({QStringLiteral("Name%1").arg(i), QStringLiteral("tool%1").arg(i)});
        modules.append(
            {QStringLiteral("Exe%1").arg(i), QStringLiteral("/opt/tools/tool%1").arg(i)});
    }
    modules.append({QStringLiteral("Name5"), QString()});
    modules.append({QStringLiteral("Exe5"), QString()});
    Core::Store::saveAll("Modules", modules);
}

void SaveChanged(benchmark::State& state) {
    QFile::remove(Core::Store::filePath());
    fillTypical();
    int n = 0;
    for (auto _ : state) {
        if (!Core::Store::save("Settings", "LeftStart", QString::number(1000 + (n++ & 1))))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SaveUnchanged(benchmark::State& state) {
    QFile::remove(Core::Store::filePath());
    fillTypical();
    for (auto _ : state) {
        if (!Core::Store::save("Settings", "Version", "1.1.0"))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void GetUnchangedFile(benchmark::State& state) {
    QFile::remove(Core::Store::filePath());
    fillTypical();
    for (auto _ : state)
        benchmark::DoNotOptimize(Core::Store::get("Alarm", "Time", "99:99:99"));
}
BENCHMARK(GetUnchangedFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SaveModuleList40(benchmark::State& state) {
    QFile::remove(Core::Store::filePath());
    fillTypical();
    Core::Store::KeyTexts lists[2];
    for (int l = 0; l < 2; ++l) {
        const int count = 40 - l;
        for (int i = 0; i < count; ++i) {
            lists[l].append({QStringLiteral("Name%1").arg(i), QStringLiteral("tool%1").arg(i + l)});
            lists[l].append(
                {QStringLiteral("Exe%1").arg(i), QStringLiteral("/opt/tools/tool%1").arg(i + l)});
        }
        lists[l].append({QStringLiteral("Name%1").arg(count), QString()});
        lists[l].append({QStringLiteral("Exe%1").arg(count), QString()});
    }
    int n = 0;
    for (auto _ : state) {
        if (!Core::Store::saveAll("Modules", lists[n++ & 1]))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveModuleList40)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A save into a store of N keys, read afresh each time as when another
// program has saved in between (the file is touched by hand here).
void SaveIntoLargeStore(benchmark::State& state) {
    QFile::remove(Core::Store::filePath());
    Core::Store::KeyTexts many;
    for (int i = 0; i < state.range(0); ++i)
        many.append({QStringLiteral("Key%1").arg(i), QStringLiteral("v%1").arg(i)});
    Core::Store::saveAll("Bench", many);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Another program's save: one byte more or less at the end.
            QFile f(Core::Store::filePath());
            f.open(QIODevice::Append);
            f.write((n & 1) ? "\n" : "\n\n");
        }
        state.ResumeTiming();
        if (!Core::Store::save("Bench", "Key0", QString::number(n++)))
            state.SkipWithError("save failed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SaveIntoLargeStore)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
