// The printed report of a year's list of 10,000 items: the measuring and pagination alone (Begin),
// and the whole PDF file as kalvory-cli print makes it. Fonts need the graphical side of Qt:
// runs on the offscreen platform.
#include "benchsupport.h"

#include "document/tododoc.h"
#include "print/listreport.h"
#include "print/reportpdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A list of `count` items whose print list covers all of them.
std::unique_ptr<CToDoDoc> YearList(int count) {
    std::unique_ptr<CToDoDoc> list = MakeList(count);
    CViewFilter& filter = list->ActiveFilter();
    filter.m_FromDate = list->GetItem(0)->GetNoonDate();
    filter.m_ToDate = list->GetItem(list->GetCount() - 1)->GetNoonDate();
    list->BuildPrintList();
    return list;
}

void BM_Paginate(benchmark::State& state) {
    EnsureBenchApp();
    const std::unique_ptr<CToDoDoc> list = YearList(int(state.range(0)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    int pages = 0;
    for (auto _ : state) {
        CListReport report(list->GetPrintList().entries, list->ActiveFilter().m_FromDate,
                           list->GetTitle());
        pages = report.Begin(writer);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["entries"] = double(list->GetPrintList().entries.size());
    state.counters["pages"] = pages;
}

void BM_PdfOfAYear(benchmark::State& state) {
    EnsureBenchApp();
    const std::unique_ptr<CToDoDoc> list = YearList(int(state.range(0)));
    QByteArray pdf;
    for (auto _ : state) {
        if (!RenderReportPdf(list->GetPrintList().entries, list->ActiveFilter().m_FromDate,
                             QStringLiteral("year"), QPageSize(QPageSize::A4), pdf)) {
            state.SkipWithError("the PDF could not be made");
            break;
        }
    }
    state.counters["bytes"] = double(pdf.size());
}

} // namespace

BENCHMARK(BM_Paginate)->Arg(10000)->ArgName("items")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfOfAYear)->Arg(10000)->ArgName("items")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
