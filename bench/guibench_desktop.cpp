// The desktop program: start-up with three lists of 10,000 items up to the painted main window,
// and the date tree's rebuild (FillTree and the model reset) for a list of 100,000 items.
// Runs on the offscreen platform.
#include "benchsupport.h"

#include "app/kalvoryapp.h"
#include "app/mainframe.h"
#include "app/todoapp.h"
#include "document/tododoc.h"
#include "view/todoview.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The seed is part of the name, so three lists of equal size stay three files: 10,000 items with
// seed 2 are desk-10000-2.td2.
QString SavedList(int count, unsigned seed) {
    const QString path = BenchDir() + QStringLiteral("/desk-%1-%2.td2").arg(count).arg(seed);
    if (!QFile::exists(path))
        MakeList(count, seed)->OnSaveDocument(path);
    return path;
}

void BM_StartUpWithThreeLists(benchmark::State& state) {
    EnsureBenchApp();
    CToDoApp& shared = TheApp();
    const QStringList lists = {SavedList(10000, 1), SavedList(10000, 2), SavedList(10000, 3)};
    const QString ini = QStringLiteral("[Main Window]\nx=0\ny=0\nwidth=900\nheight=700\n[Last Open "
                                       "Files]\nDoc1=%1\nDoc2=%2\nDoc3=%3\nActiveNum=3\n")
                            .arg(lists[0], lists[1], lists[2]);
    int windows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Rewritten before each round, so that no settings saved by the previous one carry
            // over. The inner block closes the file, and so flushes it, before the start-up can
            // read it.
            QFile f(shared.Settings().Path());
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(ini.toUtf8());
        }
        // The shared object outlives every round, so these two members are put back by hand.
        shared.m_nLastOpenDoc = 0;
        shared.m_bRecordOpenLists = false;
        state.ResumeTiming();

        auto app = std::make_unique<CKalvoryApp>(QStringList{QStringLiteral("/NoSplash")}, &shared);
        if (!app->InitInstance()) {
            state.SkipWithError("start-up failed");
            break;
        }
        // Handles the queued events, then paints at once instead of waiting for a later paint
        // event, so the painting falls within the timed part.
        QApplication::processEvents();
        app->MainFrame()->repaint();

        state.PauseTiming();
        // The frames are counted before the window closes. Closing and destroying the program stay
        // outside the timing.
        windows = static_cast<int>(app->MainFrame()->Frames().size());
        app->MainFrame()->close();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["windows"] = windows;
}

// Pairs a generated document with a view of it. m_doc is declared before m_view, so the view is
// destroyed first, while the document it was given still exists.
class TreeFixture {
public:
    TreeFixture(int count, bool entireList) : m_doc(MakeList(count, 7)) {
        m_view.resize(500, 800);
        m_view.SetDocument(m_doc.get());
        if (entireList) {
            m_doc->UserFilter().m_fEntireDatabase = 1;
            m_doc->OnFilteredList();
        } else {
            m_doc->RefreshView();
        }
    }
    CToDoDoc& Doc() { return *m_doc; }
    CToDoView& View() { return m_view; }

private:
    std::unique_ptr<CToDoDoc> m_doc;
    CToDoView m_view;
};

// FillTree alone, over the view list the filter made: the default seven days, or the entire list.
void BM_FillTree(benchmark::State& state) {
    EnsureBenchApp();
    TreeFixture fixture(int(state.range(0)), state.range(1) != 0);
    CToDoDoc& doc = fixture.Doc();
    const CViewFilter& f = doc.ActiveFilter();
    int nodes = 0;
    // The range starts one day before the filter's first date: for a filter from 18 December,
    // FillTree is given 17 December.
    for (auto _ : state)
        nodes = fixture.View().FillTree(doc, f.m_FromDate - CTimeInterval(1, 0, 0, 0), f.m_ToDate,
                                        doc.GetCurrentDay(), doc.GetCurrentItem());
    state.counters["viewlist"] = double(doc.GetViewList().entries.size());
    state.counters["itemnodes"] = nodes;
}

// The whole refresh after a change: the view list and the tree.
void BM_RefreshView(benchmark::State& state) {
    EnsureBenchApp();
    TreeFixture fixture(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        fixture.Doc().RefreshView();
    state.counters["viewlist"] = double(fixture.Doc().GetViewList().entries.size());
}

} // namespace

BENCHMARK(BM_StartUpWithThreeLists)->Unit(benchmark::kMillisecond)->Iterations(5);
// The second argument is the entire-list switch: 0 keeps the default days, 1 takes the whole list.
BENCHMARK(BM_FillTree)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"items", "entire"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshView)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"items", "entire"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this must come first. A value
    // already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Each start-up round closes its main window, which must not make the application quit before
    // the later rounds.
    QApplication::setQuitOnLastWindowClosed(false);
    EnsureBenchApp();
    // A private single-instance channel and empty folders for the program's own files.
    const QByteArray dir = QFile::encodeName(BenchDir());
    // The folders are named in the environment before any benchmark runs, so every CKalvoryApp
    // starts with them. Only the run folder is created here.
    QDir().mkpath(BenchDir() + QStringLiteral("/run"));
    setenv("XDG_RUNTIME_DIR", (dir + "/run").constData(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").constData(), 1);
    setenv("XDG_STATE_HOME", (dir + "/state").constData(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").constData(), 1);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
