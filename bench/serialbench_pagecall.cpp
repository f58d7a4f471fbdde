// A call of 100 queued pages through the pager engine and the serial line, against the
// simulated modem and paging terminal at full speed (no modem delays, no pauses).
#include "benchsupport.h"

#include "serialpager.h"

#include "notify/alphapage.h"
#include "notify/pagerstatus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 100;

// The simulator on its pseudo-terminal; every accepted page is a line of its log.
class Simulator {
public:
    explicit Simulator(const QString& log) {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(KALVORY_TAPSIM), QStringLiteral("--log"), log});
        // The wait functions of QProcess work without a running event loop, which a constructor
        // called from a benchmark does not have.
        m_process.waitForStarted(5000);
        // Waits until a whole line is buffered, or until five seconds pass with no further output.
        // That first line names the device; if it never comes, `device` stays empty and the
        // benchmark stops with an error.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator() {
        // Closes the simulator's input and gives it three seconds to exit by itself before it is
        // killed. The last wait collects a killed process and returns at once for one already
        // finished.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString device;

private:
    QProcess m_process;
};

int Lines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

void BM_PageCall100(benchmark::State& state) {
    EnsureBenchApp();
    const QString log = BenchDir() + QStringLiteral("/pages.txt");
    // The log is counted at the end, so lines left by an earlier run would spoil the total.
    QFile::remove(log);
    Simulator sim(log);
    if (sim.device.isEmpty()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    CPagerTimings fast;
    fast.pause = 0;
    fast.t2 = 0;
    int acceptedBefore = 0;
    for (auto _ : state) {
        CSerialPager serial;
        CAlphaPage& pager = serial.Pager();
        pager.SetTimings(fast);
        pager.SetProperty(CAlphaPage::DISPID_DEVICE, sim.device);
        pager.SetProperty(CAlphaPage::DISPID_MODEM_INIT, QStringLiteral("ATZ"));
        pager.SetProperty(CAlphaPage::DISPID_ACCESS_NUMBER, QStringLiteral("5550100"));
        pager.SetProperty(CAlphaPage::DISPID_PAGER_ID, QStringLiteral("1234567"));
        int handed = 0;
        int accepted = 0;
        // Puts the next page into the pager. The count rises first, so page 99 still announces
        // more messages and page 100 does not.
        const auto hand = [&] {
            ++handed;
            pager.SetProperty(
                CAlphaPage::DISPID_MESSAGE,
                QStringLiteral("KLV ToDo: page number %1 of the benchmark").arg(handed));
            pager.SetProperty(CAlphaPage::DISPID_MORE_MESSAGES, handed < kPages);
            return true;
        };
        pager.ReadyForMessage = [&](const QString&, const QString&) { return hand(); };
        pager.StatusChange = [&](int16_t code, const QString&) {
            accepted += code == PAGER_ACCEPTED ? 1 : 0;
        };
        QEventLoop loop;
        pager.CallEnded = [&loop] { loop.quit(); };
        // The first page must be in place before the call starts; the others are handed over when
        // the pager asks through ReadyForMessage.
        hand();
        pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 1);
        loop.exec();
        if (accepted != kPages) {
            state.SkipWithError("not every page was accepted");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    // Checks the far end as well as the status codes: three iterations of 100 pages must leave 300
    // lines in the log.
    const int delivered = Lines(log) - acceptedBefore;
    if (delivered != int(state.iterations()) * kPages)
        state.SkipWithError("the terminal did not receive every page");
}
BENCHMARK(BM_PageCall100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
