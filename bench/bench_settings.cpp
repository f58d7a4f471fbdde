// The settings file: loading the preferences from a small and from a 10 MB kalvory3.ini.
#include "benchsupport.h"

#include "settings/preferences.h"
#include "settings/profilefile.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// A settings file of about `bytes` bytes: the preference sections, then filler sections.
QString SettingsFile(qint64 bytes) {
    const QString path = BenchDir() + QStringLiteral("/settings-%1.ini").arg(bytes);
    if (QFile::exists(path))
        return path;
    QByteArray text = "[General Preferences]\nDaysDisplayed=9\nAutoPurgeDays=30\n"
                      "[Item Preferences]\nToDoSound=ToDo.WAV\n";
    for (int n = 0; text.size() < bytes; ++n)
        text += "[Filler " + QByteArray::number(n) + "]\nKey=" + QByteArray(60, 'x') + '\n';
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

void BM_PreferencesLoad(benchmark::State& state) {
    EnsureBenchApp();
    const QString path = SettingsFile(state.range(0));
    for (auto _ : state) {
        const CProfileFile settings(path); // as a command starts: nothing parsed yet
        CPreferences prefs;
        prefs.Load(settings);
        benchmark::DoNotOptimize(prefs.DaysDisplayed);
    }
    state.counters["bytes"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_PreferencesLoad)->Arg(4096)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
