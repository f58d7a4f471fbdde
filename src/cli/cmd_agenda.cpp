// agenda and export: the list as the desktop program opens it, never written back.
#include "args.h"
#include "clisession.h"
#include "commands.h"
#include "jsonoutput.h"
#include "querylist.h"
#include "storedlist.h"

#include "app/todoapp.h"
#include "document/export.h"
#include "model/todoitem.h"

#include <QFileInfo>

namespace {

// Flags of agenda and export; kFiltered serves both. Code asks the parser by names().first(), so a
// renamed option needs no change at the places that test it.
const QCommandLineOption kFiltered(QStringLiteral("filtered"));
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kTxt(QStringLiteral("txt"));
const QCommandLineOption kCsv(QStringLiteral("csv"));
const QCommandLineOption kIcs(QStringLiteral("ics"));
// The value name OUT makes this option take a value, unlike the flags above. Its first name is the
// short "o"; the parser treats -o and --output as one option, so asking for "o" finds either
// spelling.
const QCommandLineOption kOut(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("OUT"));

// The tree as text, printed line by line: the text of a large list is never held whole.
void PrintAgendaText(const CAgendaView& view) {
    for (const CDateNode& node : view.Nodes()) {
        PrintOut(node.text + u'\n');
        for (const CItemNode& item : node.items) {
            // Items stand four blanks in from their day. An item with text "Call" and the mark
            // done prints as "    Call  [done]"; one without a mark ends after its text, with no
            // empty brackets.
            QString line = QStringLiteral("    ") + item.text;
            const QString word = StateMarkWord(item.stateMark);
            if (!word.isEmpty())
                line += QStringLiteral("  [") + word + u']';
            PrintOut(line + u'\n');
        }
    }
}

} // namespace

// Usage errors return before the session exists, so a mistyped command line never opens a list.
// After that, OpenForQuery fills the view and one of two printers writes it out.
int RunAgenda(const QStringList& args) {
    CArgs a(
        QStringLiteral("agenda"),
        QStringLiteral(
            "Usage: kalvory-cli agenda FILE.td2 [--days N] [--filtered] [--json]\n"
            "\n"
            "Opens the list as the desktop program does (the processing after opening and the day\n"
            "processing run in memory) and prints its tree: each day's long date, then its items\n"
            "indented, each with its text as the tree shows it and its mark in brackets (done, "
            "upcoming,\n"
            "overdue, urgent, high, medium, low). Undone ToDo Items of earlier days are carried "
            "under\n"
            "today. The file is never written; no program is launched, no reminder opens, no page "
            "is\n"
            "sent, and the automatic purge does not run.\n"
            "\n"
            "  --days N    show N days (1 to 3650) instead of the preference DaysDisplayed\n"
            "  --filtered  use the list's stored filter (the Filtered List command)\n"
            "  --json      the same tree as one JSON object:\n"
            "              {\"today\", \"nodes\": [{\"date\", \"text\", \"bold\", \"picture\",\n"
            "               \"items\": [{\"text\", \"picture\", \"stateMark\", \"carried\", "
            "\"item\"}]}]}\n"),
        {DaysOptionSpec(), kFiltered, kJson}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    // DaysOption gives 0 when --days is absent and -1 for a bad value, so only negatives are
    // errors. The 0 is passed on to OpenForQuery unchanged and stands for the preference
    // DaysDisplayed.
    const int days = DaysOption(a);
    if (days < 0)
        return a.UsageError(
            QStringLiteral("--days takes a number of days from 1 to %1").arg(kMaxDays));
    const QString path = a.Positionals().first();

    // The session comes first because opening a list needs the application object and its
    // preferences. Declared before `opened`, it is also destroyed after it, so the list and view
    // never outlive the application object.
    CCliSession session(QStringLiteral("agenda ") + path);
    COpenedList opened;
    if (!OpenForQuery(path, days, a.IsSet(kFiltered.names().first()), opened))
        return EXIT_REFUSED;
    if (a.IsSet(kJson.names().first()))
        WriteAgendaJson(stdout, *opened.view);
    else
        PrintAgendaText(*opened.view);
    return EXIT_DONE;
}

namespace {

// The list exactly as stored (nothing purged, no day processing); null when it cannot be read
// (reported).
std::unique_ptr<CToDoDoc> StoredListForExport(const QString& path) {
    // A failed load comes back as null, which WriteExport turns into the exit status; callers need
    // no check of their own.
    CListFileData stored;
    if (!LoadStoredList(path, stored))
        return nullptr;
    auto list = std::make_unique<CToDoDoc>();
    FillListFromStored(stored, *list, path);
    return list;
}

// The export of `source` to standard output (`output` empty) or to the file `output`.
int WriteExport(const CToDoDoc* source, const QString& output, int saveType) {
    // Null means that the load failed and was already reported, so only the status is left to
    // give.
    if (!source)
        return EXIT_REFUSED;
    // An empty name is the sign for standard output. The pieces are printed as they arrive,
    // without being joined here first.
    if (output.isEmpty()) {
        WriteExportPieces(*source, saveType, [](const QByteArray& piece) { PrintOut(piece); });
        return EXIT_DONE;
    }
    // Only ExportResult::failed counts as a refusal; any other result ends the command with
    // EXIT_DONE.
    return ExportList(*source, output, saveType) == ExportResult::failed ? EXIT_REFUSED : EXIT_DONE;
}

} // namespace

int RunExport(const QStringList& args) {
    CArgs a(
        QStringLiteral("export"),
        QStringLiteral(
            "Usage: kalvory-cli export --txt|--csv|--ics FILE.td2 [-o OUT] [--filtered]\n"
            "\n"
            "The text (--txt) or comma-separated (--csv) export of the list as the desktop "
            "program\n"
            "would save it, of the list as 'agenda' opens it. UTF-8, to standard output unless -o "
            "names\n"
            "a file (written whole or not at all). A list without items exports nothing, and then\n"
            "no file is created.\n"
            "--ics writes iCalendar (RFC 5545) of the items as stored, so that 'import-ics' gives\n"
            "the same list back; with --filtered, of the list as 'agenda' opens it.\n"
            "\n"
            "  -o, --output OUT  write OUT instead of standard output (never the list itself)\n"
            "  --filtered        only the items of the list's stored filter\n"),
        {kTxt, kCsv, kIcs, kOut, kFiltered}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const bool txt = a.IsSet(kTxt.names().first()), csv = a.IsSet(kCsv.names().first()),
               ics = a.IsSet(kIcs.names().first());
    // Adding the flags counts the formats chosen: none gives 0, --txt with --csv gives 2, and both
    // are refused.
    if (int(txt) + int(csv) + int(ics) != 1)
        return a.UsageError(QStringLiteral("give exactly one of --txt, --csv and --ics"));
    // The check above leaves exactly one flag set, so neither txt nor csv here means ics.
    const int saveType = txt ? SAVE_TEXT : csv ? SAVE_DELIMITED : SAVE_ICALENDAR;
    const QString path = a.Positionals().first();
    const QString output =
        a.IsSet(kOut.names().first()) ? a.Value(kOut.names().first()) : QString();
    // Without this check, -o with an empty value would look the same as no -o at all, and the
    // export would go to standard output.
    if (a.IsSet(kOut.names().first()) && output.isEmpty())
        return a.UsageError(QStringLiteral("-o needs a file name"));
    // Both names are made absolute before comparing, so a relative and a full spelling match: run
    // in /tmp, "a.td2" and "/tmp/a.td2" are the same file.
    if (!output.isEmpty() &&
        QFileInfo(output).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return a.UsageError(QStringLiteral("the export would replace the list itself"));

    const bool filtered = a.IsSet(kFiltered.names().first());
    if (ics)
        return ExportCalendar(path, output, filtered);
    return ExportListFile(path, output, saveType, filtered);
}

// Picks one of three sources: the list as stored, the list as opened, or copies of its filtered
// entries. WriteExport then treats them alike. The session is made here, so callers must not need
// one before this call.
int ExportListFile(const QString& path, const QString& output, int saveType, bool filtered) {
    CCliSession session(QStringLiteral("export ") + path);
    // An unfiltered calendar skips OpenForQuery, so the processing after opening cannot alter what
    // is exported. The temporary owner of the list lives until the end of this full statement,
    // which keeps the pointer from get() valid throughout WriteExport.
    if (saveType == SAVE_ICALENDAR && !filtered)
        return WriteExport(StoredListForExport(path).get(), output, saveType);
    COpenedList opened;
    if (!OpenForQuery(path, 0, filtered, opened))
        return EXIT_REFUSED;

    // Filtered, the export holds the entries of the view list, in its order, as Save As of the
    // filtered list does.
    CToDoDoc filteredList;
    // Only borrowed: `opened` keeps ownership of the list, and filteredList stands outside the
    // block below so that it too lives until the export is written.
    const CToDoDoc* source = opened.list.get();
    if (filtered) {
        // The entries are plain pointers to items, while AppendStoredItem takes a unique_ptr. Each
        // item is therefore copied, and the opened list keeps its own.
        for (const CToDoItem* entry : opened.list->GetViewList().entries)
            filteredList.AppendStoredItem(std::make_unique<CToDoItem>(*entry));
        source = &filteredList;
    }
    return WriteExport(source, output, saveType);
}
