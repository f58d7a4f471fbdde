// print: the printed report of a list as a PDF file, without the desktop program.
#include "args.h"
#include "clisession.h"
#include "commands.h"
#include "itemrequest.h"
#include "querylist.h"

#include "app/savefile.h"
#include "app/todoapp.h"
#include "print/listreport.h"
#include "print/reportpdf.h"
#include "resources/stringtable.h"

#include <QFileInfo>
#include <QLocale>
#include <QPageSize>

#include <optional>

namespace {

// The short name stands first, so names().first() gives "o" and the value is looked up under that
// name.
const QCommandLineOption kOut(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("OUT"));
const QCommandLineOption kFiltered(QStringLiteral("filtered"));
const QCommandLineOption kFrom(QStringLiteral("from"), QString(), QStringLiteral("DATE"));
const QCommandLineOption kPaper(QStringLiteral("paper"), QString(), QStringLiteral("SIZE"));

constexpr unsigned IDS_NOTHING_TO_PRINT = 62216;

// The paper the printer dialog proposes: Letter where the locale measures in inches, else A4.
QPageSize::PageSizeId LocalePaper() {
    // Only the US system selects Letter; a locale with the UK imperial system gets A4 like the
    // metric ones.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                              : QPageSize::A4;
}

// Without the option the locale decides. A value that is neither name, including an empty one,
// gives nullopt, which RunPrint turns into a usage error instead of falling back to the locale's
// paper.
std::optional<QPageSize::PageSizeId> PaperOption(const CArgs& a) {
    if (!a.IsSet(kPaper.names().first()))
        return LocalePaper();
    const QString name = a.Value(kPaper.names().first());
    if (name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize::A4;
    if (name.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize::Letter;
    return std::nullopt;
}

// Moves the active filter's range to begin on `from`, `days` long (0 keeps its length).
void MoveRange(CToDoDoc& list, CTimeStamp from, int days) {
    CViewFilter& filter = list.ActiveFilter();
    // Both ends count, hence the + 1: a filter from the 3rd to the 9th spans 6 days of difference
    // and is 7 days long. A filter that ends before it begins counts as one day. The length must
    // be taken before m_FromDate is overwritten below.
    const int length = days > 0 ? days
                       : LocalDayKey(filter.m_ToDate) >= LocalDayKey(filter.m_FromDate)
                           ? (filter.m_ToDate - filter.m_FromDate).GetDays() + 1
                           : 1;
    filter.m_FromDate = from;
    // The last day is length - 1 days after the first, so a length of 1 ends on `from` itself and
    // 7 days from the 3rd end on the 9th. DateAtNoon brings the result back to midday, which a
    // clock change within the range could have shifted.
    filter.m_ToDate = DateAtNoon(from + CTimeInterval(length - 1, 0, 0, 0));
    // The view is refreshed only after both ends are set, so it never works with a new start and
    // an old end.
    list.RefreshView();
}

} // namespace

// Checks the options, opens the list, moves its range if asked, then renders the whole report in
// memory before the output file is touched. A failure before the last step therefore leaves an
// existing OUT as it was.
int RunPrint(const QStringList& args) {
    CArgs a(QStringLiteral("print"),
            QStringLiteral(
                "Usage: kalvory-cli print FILE.td2 -o OUT.pdf [--filtered] [--from DATE] [--days "
                "N]\n"
                "                         [--paper A4|Letter]\n"
                "\n"
                "Writes the list's printed report as a PDF file: the days the list's window shows, "
                "each\n"
                "under its long date, every item with its pictures, its time span or overdue "
                "days, its\n"
                "recurrence and its notes; the title \"Kalvory - <list>\" above and the footer "
                "\"Printed: <today>\"\n"
                "and \"Page <n> of <pages>\" below every page. The list is opened as 'agenda' "
                "opens it and is\n"
                "never written. OUT.pdf is written whole or not at all (an existing file stays as "
                "it was\n"
                "when the report cannot be written). Needs no display.\n"
                "A list without items for the days gives \"No items for selected date to "
                "print.\" and exit\n"
                "status 1, and no file.\n"
                "\n"
                "  -o, --output OUT  the PDF file to write (required; never the list itself)\n"
                "  --filtered        the list's stored filter (the Filtered List command)\n"
                "  --from DATE       the days from DATE on (YYYY-MM-DD or the regional short "
                "form)\n"
                "  --days N          N days (1 to 3650) instead of the preference DaysDisplayed\n"
                "  --paper SIZE      A4 or Letter; by default the paper of the locale\n"),
            {kOut, kFiltered, kFrom, DaysOptionSpec(), kPaper}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const QString path = a.Positionals().first();
    const QString output = a.Value(kOut.names().first());
    if (output.isEmpty())
        return a.UsageError(QStringLiteral("-o names the PDF file to write"));
    // Both names are made absolute first, so a relative and a full spelling of the same path count
    // as equal.
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return a.UsageError(QStringLiteral("the report would replace the list itself"));
    // Only a negative answer is an error. A 0 passes on and makes MoveRange keep the length the
    // filter already has.
    const int days = DaysOption(a);
    if (days < 0)
        return a.UsageError(
            QStringLiteral("--days takes a number of days from 1 to %1").arg(kMaxDays));
    const std::optional<QPageSize::PageSizeId> paper = PaperOption(a);
    if (!paper)
        return a.UsageError(QStringLiteral("--paper takes A4 or Letter"));

    CCliSession session(QStringLiteral("print ") + path);
    std::optional<CTimeStamp> from;
    if (a.IsSet(kFrom.names().first())) {
        QString error;
        // --from can be checked only now, after the session is set up, because the regional short
        // form is read with the application's Intl settings. A bad date is still a usage error,
        // reported before the list is opened.
        from = ParseDateArgument(a.Value(kFrom.names().first()), TheApp().Intl(), error);
        if (!from)
            return a.UsageError(error);
    }
    const bool filtered = a.IsSet(kFiltered.names().first());
    COpenedList opened;
    // The list is opened with its usual range even when --from is given; the range is moved
    // afterwards, because the length to keep is read from the opened list's filter.
    if (!OpenForQuery(path, days, filtered, opened))
        return EXIT_REFUSED;
    CQueryList& list = *opened.list;
    if (from) {
        MoveRange(list, *from, days);
        // Moving the range refreshes the view, and no event loop runs in this command, so the
        // posted work is run by hand before the print list is built.
        opened.view->RunPosted();
    }
    // The title the list's window shows: the query list is read-only only to protect the file.
    list.SetTitle(CToDoDoc::TitleFor(list.GetPathName(), filtered, false));

    // From here on each way out clears the print list again. It has to stay filled until
    // RenderReportPdf returns, since that reads its entries.
    list.BuildPrintList();
    // The test gets the same entries and first day as the renderer, so the answer depends on the
    // range being printed as well as on the entries. It runs first so that no file is made for an
    // empty report.
    if (!ReportHasItems(list.GetPrintList().entries, list.ActiveFilter().m_FromDate)) {
        list.ClearPrintList();
        PrintError(LoadString(IDS_NOTHING_TO_PRINT));
        return EXIT_REFUSED;
    }
    QByteArray pdf;
    QString error;
    const bool rendered =
        RenderReportPdf(list.GetPrintList().entries, list.ActiveFilter().m_FromDate,
                        list.GetTitle(), QPageSize(*paper), pdf, &error);
    // Cleared before the result is looked at, so that success and failure share the one call.
    list.ClearPrintList();
    if (!rendered) {
        PrintError(QStringLiteral("cannot make the report: %1").arg(error));
        return EXIT_REFUSED;
    }
    // The PDF is complete in memory at this point, and the file is replaced as a whole, so a
    // failed write does not leave half a report under the output name.
    if (!WriteFileAtomically(output, pdf, &error)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(output, error));
        return EXIT_REFUSED;
    }
    return EXIT_DONE;
}
