// import-tdo and add: the commands that write a list.
#include "args.h"
#include "clisession.h"
#include "commands.h"
#include "itemrequest.h"
#include "storedlist.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "document/import1.h"
#include "document/liststorage.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"
#include "schedule/itemcommands.h"

#include <QFileInfo>

namespace {

// kForce belongs to the two import commands; the options after it belong to add. Those with a
// value name take a value, while --force and --yes are plain flags.
const QCommandLineOption kForce(QStringLiteral("force"));
const QCommandLineOption kYes(QStringLiteral("yes"));
const QCommandLineOption kKind(QStringLiteral("kind"), QString(), QStringLiteral("KIND"));
const QCommandLineOption kDesc(QStringLiteral("desc"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kDate(QStringLiteral("date"), QString(), QStringLiteral("DATE"));
const QCommandLineOption kTime(QStringLiteral("time"), QString(), QStringLiteral("HH:MM"));
const QCommandLineOption kDuration(QStringLiteral("duration"), QString(),
                                   QStringLiteral("MINUTES"));
const QCommandLineOption kPriority(QStringLiteral("priority"), QString(), QStringLiteral("0-4"));
const QCommandLineOption kNotes(QStringLiteral("notes"), QString(), QStringLiteral("TEXT"));
const QCommandLineOption kKeyword(QStringLiteral("keyword"), QString(), QStringLiteral("K"));
const QCommandLineOption kRemind(QStringLiteral("remind"), QString(), QStringLiteral("LEAD"));
const QCommandLineOption kEvery(QStringLiteral("every"), QString(), QStringLiteral("RULE"));
const QCommandLineOption kUntil(QStringLiteral("until"), QString(), QStringLiteral("DATE"));

// The name by which the parser is asked for an option. Each option of these commands has just one.
QString Name(const QCommandLineOption& o) {
    return o.names().first();
}

// Placeholders for days are made again by every refresh; the file does not need them.
void RemovePlaceholders(CToDoDoc& list) {
    // Runs from the end so that a removal does not shift the items still to be visited: with three
    // items, i takes 2, 1, 0. The test comes before the decrement, so an empty list is left alone.
    for (int i = list.GetCount(); i-- > 0;)
        if (list.GetItem(i)->IsPseudo())
            list.RemoveItemAt(i);
}

// The file an import reads and the new list it writes (absolute), from the arguments; false
// with the exit status for a usage error, also when the list would replace `inputName`.
bool ImportPaths(CArgs& a, const QStringList& args, const QString& inputName, QString& input,
                 QString& output, int& exitCode) {
    // False does not always mean an error: after --help, Parse sets the status to 0. Callers must
    // return exitCode as it stands.
    if (!a.Parse(args, exitCode))
        return false;
    // The input name is kept as typed, which is how messages show it; only the output is made
    // absolute here.
    input = a.Positionals().at(0);
    output = QFileInfo(a.Positionals().at(1)).absoluteFilePath();
    // Compared as absolute paths, so "a.tdo" and its full path count as the same file. --force
    // does not lift this refusal.
    if (output == QFileInfo(input).absoluteFilePath()) {
        exitCode = a.UsageError(QStringLiteral("the new list would replace the ") + inputName);
        return false;
    }
    return true;
}

// Counts items without the placeholders for days. Since a refresh may add placeholders, GetCount
// would not tell RunAdd how many items its command really made.
int RealItems(const CToDoDoc& list) {
    int n = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        n += list.GetItem(i)->IsPseudo() ? 0 : 1;
    return n;
}

} // namespace

// Reads the input twice: once as a trial, to learn whether every record is sound, then through
// ImportVersion1, which fills the list. The output is written only by the last step, so each
// earlier return leaves it as it was.
int RunImportTdo(const QStringList& args) {
    CArgs a(
        QStringLiteral("import-tdo"),
        QStringLiteral(
            "Usage: kalvory-cli import-tdo FILE.tdo OUT.td2 [--force]\n"
            "\n"
            "Imports a list of the 1.0 version into a new list file, as the desktop program's Open "
            "of a\n"
            ".tdo file does, and reports the number of records imported. A file with a damaged or\n"
            "truncated record imports nothing (exit status 1); 'show --json FILE.tdo' shows the "
            "records\n"
            "before the damage.\n"
            "\n"
            "  --force   replace an existing OUT.td2 (never one that another program holds "
            "open)\n"),
        {kForce}, 2);
    int exitCode = EXIT_DONE;
    QString input, output;
    if (!ImportPaths(a, args, QStringLiteral("1.0 file"), input, output, exitCode))
        return exitCode;

    CCliSession session(QStringLiteral("import-tdo ") + input + u' ' + output);
    // Asked before the input is read, so an output that may not be replaced ends the command with
    // no import work done.
    if (!MayWriteNewList(output, a.IsSet(Name(kForce))))
        return EXIT_REFUSED;
    // How the records read decides whether anything is written at all.
    QByteArray bytes;
    // Neither probeError nor the records of the trial are used further. A file that cannot be read
    // skips the damage check and goes on to ImportVersion1, whose failure ends the command.
    CFileError probeError;
    std::vector<CVersion1Record> records;
    const bool readable = ReadWholeFile(input, bytes, probeError);
    // One line for a refusal: a damaged file is named here, before the import could add the
    // load error's own line.
    if (readable && ParseVersion1(bytes, records) != Version1Read::complete) {
        constexpr unsigned IDS_FAILED_TO_OPEN = 61697; // "Failed to open document."
        PrintError(LoadString(IDS_FAILED_TO_OPEN) +
                   QStringLiteral(" %1 has a damaged record; nothing was written").arg(input));
        return EXIT_REFUSED;
    }

    CToDoDoc list;
    // Starts again from the file name and not from the records parsed above, so the list is built
    // by the import's own path.
    if (!ImportVersion1(list, input))
        return EXIT_REFUSED;
    RemovePlaceholders(list);
    return list.OnSaveDocument(output) ? EXIT_DONE : EXIT_REFUSED;
}

// Only settles the arguments here; ImportCalendar receives both paths and the --force choice, and
// its result is the exit status.
int RunImportIcs(const QStringList& args) {
    CArgs a(QStringLiteral("import-ics"),
            QStringLiteral(
                "Usage: kalvory-cli import-ics FILE.ics OUT.td2 [--force]\n"
                "\n"
                "Imports an iCalendar file (RFC 5545) into a new list file, as the desktop "
                "program's Open\n"
                "of an .ics file does: events and to-dos become items, recurring events chains. "
                "Reports the\n"
                "number of items and, by name, the properties that a list item cannot hold. A "
                "file that is\n"
                "not a complete calendar writes nothing (exit status 1, the reason on standard "
                "error).\n"
                "\n"
                "  --force   replace an existing OUT.td2 (never one that another program holds "
                "open)\n"),
            {kForce}, 2);
    int exitCode = EXIT_DONE;
    QString input, output;
    if (!ImportPaths(a, args, QStringLiteral("calendar file"), input, output, exitCode))
        return exitCode;

    return ImportCalendar(input, output, a.IsSet(Name(kForce)));
}

// Works in stages: the options become a CItemRequest, the list is opened, the New command runs
// with a filler in place of the item editor, and the result is counted and saved. Every usage
// error returns before the list is opened, so a wrong option never touches the file.
int RunAdd(const QStringList& args) {
    CArgs a(
        QStringLiteral("add"),
        QStringLiteral(
            "Usage: kalvory-cli add FILE.td2 --kind todo|appointment|application|reminder --desc "
            "TEXT\n"
            "         [--date DATE] [--time HH:MM] [--duration MINUTES] [--priority 0-4] [--notes "
            "TEXT]\n"
            "         [--keyword K]... [--remind LEAD|off] [--every RULE --until DATE] [--yes]\n"
            "\n"
            "Adds an item as the New command does and saves the list (creating the file when it "
            "does not\n"
            "exist). A recurring item is expanded into its occurrences. A list that another "
            "program holds\n"
            "open for writing, or a write-protected file, is not changed.\n"
            "\n"
            "  --kind KIND        todo, appointment, application (DESC is the command line) or "
            "reminder\n"
            "  --desc TEXT        the description\n"
            "  --date DATE        YYYY-MM-DD or the regional short date; default today (a ToDo "
            "Item\n"
            "                     without a date has no set date and moves on with today)\n"
            "  --time HH:MM       start of an appointment or application; default the next full "
            "hour\n"
            "  --duration MIN     length of an appointment, 0 to 1439 minutes; default 60\n"
            "  --priority P       0 none, 1 low, 2 medium, 3 high, 4 urgent\n"
            "  --notes TEXT       the notes\n"
            "  --keyword K        a keyword (repeat for more)\n"
            "  --remind LEAD      a pop-up reminder LEAD days (todo, reminder) or minutes "
            "(appointment,\n"
            "                     application) beforehand, 0 to 365; 'off' for none; default: the\n"
            "                     preferences of the kind\n"
            "  --every RULE       recur from DATE to --until DATE, RULE one of\n"
            "                       daily[/N]                    every N days (1-365)\n"
            "                       weekly[/N][:DAY,...]         every N weeks (1-52) on the days, "
            "e.g.\n"
            "                                                    weekly/2:mon,fri (default: DATE's "
            "weekday)\n"
            "                       monthly[/N][:D|:ORD-DAY]     every N months (1-12) on day D or "
            "on the\n"
            "                                                    ORD-th DAY, e.g. monthly:15, "
            "monthly/3:last-fri\n"
            "                       yearly[:MON-D|:ORD-DAY-MON]  every year, e.g. yearly:dec-25,\n"
            "                                                    yearly:last-mon-may (default: "
            "DATE)\n"
            "                     DAY: sun mon tue wed thu fri sat; ORD: first second third fourth "
            "last\n"
            "                     (or 1st 2nd 3rd 4th); MON: jan .. dec\n"
            "  --until DATE       the last day of the recurrence\n"
            "  --yes              answer Yes to the question about a date or time in the past\n"),
        {kKind, kDesc, kDate, kTime, kDuration, kPriority, kNotes, kKeyword, kRemind, kEvery,
         kUntil, kYes},
        1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const QString path = QFileInfo(a.Positionals().first()).absoluteFilePath();

    // The position of a word here is also the item kind and the index into `commands` below. The
    // two arrays and the ITEM_ constants must keep the same order: "application" is at 2, so
    // r.kind is 2 and commands[2] is NewApplication.
    static const QStringList kinds = {QStringLiteral("todo"), QStringLiteral("appointment"),
                                      QStringLiteral("application"), QStringLiteral("reminder")};
    static const unsigned commands[] = {ItemCommand::NewToDo, ItemCommand::NewAppointment,
                                        ItemCommand::NewApplication, ItemCommand::NewReminder};
    // This check also protects the lookups below. For an unknown word indexOf gives -1, which as
    // uint16_t would be 65535, far past the end of `commands`.
    if (!a.IsSet(Name(kKind)) || !kinds.contains(a.Value(Name(kKind))))
        return a.UsageError(
            QStringLiteral("--kind is one of todo, appointment, application, reminder"));
    if (!a.IsSet(Name(kDesc)) || a.Value(Name(kDesc)).isEmpty())
        return a.UsageError(QStringLiteral("--desc with a text is required"));

    // The session first: dates are read with the regional settings.
    CCliSession session(QStringLiteral("add ") + path);
    CItemRequest r;
    r.kind = static_cast<uint16_t>(kinds.indexOf(a.Value(Name(kKind))));
    r.description = a.Value(Name(kDesc));
    const bool timed = r.kind == ITEM_APPOINTMENT || r.kind == ITEM_APPLICATION;
    QString error;
    if (a.IsSet(Name(kDate)) &&
        !(r.date = ParseDateArgument(a.Value(Name(kDate)), TheApp().Intl(), error)))
        return a.UsageError(QStringLiteral("--date: ") + error);
    if (a.IsSet(Name(kTime))) {
        if (!timed)
            return a.UsageError(QStringLiteral("--time is for appointments and applications"));
        if (!(r.time = ParseTimeArgument(a.Value(Name(kTime)), error)))
            return a.UsageError(QStringLiteral("--time: ") + error);
    }
    if (a.IsSet(Name(kDuration))) {
        bool ok = false;
        const int minutes = a.Value(Name(kDuration)).toInt(&ok);
        if (r.kind != ITEM_APPOINTMENT)
            return a.UsageError(QStringLiteral("--duration is for appointments"));
        // 1439 minutes is 23 hours 59 minutes, one less than the 1440 of a full day. toInt yields
        // 0 for text that is no number, which lies in the range, so `ok` has to be tested as well.
        if (!ok || minutes < 0 || minutes > 1439)
            return a.UsageError(QStringLiteral("--duration takes 0 to 1439 minutes"));
        r.duration = CTimeInterval(0, 0, minutes, 0);
    }
    if (a.IsSet(Name(kPriority))) {
        bool ok = false;
        const int p = a.Value(Name(kPriority)).toInt(&ok);
        if (!ok || p < 0 || p > 4)
            return a.UsageError(QStringLiteral("--priority takes 0 (none) to 4 (urgent)"));
        r.priority = static_cast<uint16_t>(p);
    }
    if (a.IsSet(Name(kNotes)))
        r.notes = a.Value(Name(kNotes));
    // Needs no IsSet test: without --keyword the list is simply empty, and each repeat of the
    // option adds one entry.
    r.keywords = a.Values(Name(kKeyword));
    if (a.IsSet(Name(kRemind))) {
        // Three outcomes: "off" sets remindOff, a number sets remindLead, and without the option
        // neither is set, which leaves the kind's preferences in force. The unit, days or minutes,
        // depends on the kind, so only the range is checked here.
        const QString lead = a.Value(Name(kRemind));
        bool ok = false;
        const int n = lead.toInt(&ok);
        if (lead == QStringLiteral("off"))
            r.remindOff = true;
        else if (ok && n >= 0 && n <= 365)
            r.remindLead = unsigned(n);
        else
            return a.UsageError(QStringLiteral(
                "--remind takes a lead of 0 to 365 (days or minutes by kind), or off"));
    }
    // Unequal flags mean that just one of the two was given; both or neither pass.
    if (a.IsSet(Name(kEvery)) != a.IsSet(Name(kUntil)))
        return a.UsageError(QStringLiteral("--every and --until go together"));
    if (a.IsSet(Name(kEvery))) {
        // Without --date the recurrence starts today. The rule parser needs this day for rules
        // that leave a part out, as "weekly" does when it takes the weekday from it.
        const CTimeStamp first = r.date.value_or(Today());
        const std::optional<uint16_t> layout =
            ParseRecurrenceRule(a.Value(Name(kEvery)), first, error);
        if (!layout)
            return a.UsageError(QStringLiteral("--every: ") + error);
        const std::optional<CTimeStamp> until =
            ParseDateArgument(a.Value(Name(kUntil)), TheApp().Intl(), error);
        if (!until)
            return a.UsageError(QStringLiteral("--until: ") + error);
        // A recurrence counts from today at the earliest. With DATE five days ago and --until two
        // days ago, start is today and the range is refused, though --until lies after DATE. Day
        // keys ignore the time of day, so --until equal to the start day passes.
        const int32_t start = std::max(LocalDayKey(first), LocalDayKey(Today()));
        if (LocalDayKey(*until) < start)
            return a.UsageError(
                QStringLiteral("--until lies before the first day of the recurrence"));
        // Set together and only after all checks, so a recurring request always carries both a
        // layout and an end day.
        r.recurring = true;
        r.layout = *layout;
        r.until = *until;
    }

    // The list: opened for writing (its lock held until it is saved), or a new one.
    CToDoDoc list;
    if (!OpenListForWriting(list, path))
        return EXIT_REFUSED;
    // Taken after opening and before the command, so that items already in the file are not
    // reported as added.
    const int before = RealItems(list);

    // Stays false both when the filler refuses the item and when RunCommand never gets as far as
    // the editor.
    bool accepted = false;
    // Must be set before RunCommand, since the question about a past date or time comes up while
    // the item is being filled.
    session.UI().SetAnswerYes(a.IsSet(Name(kYes)));
    // Stands in for the item editor: RunCommand reaches it through EditItem, and its answer counts
    // as OK or Cancel. The captures are references to locals of this function.
    session.UI().SetItemFiller([&](CToDoItem& item, CToDoDoc&, bool& dateChanged) {
        accepted = FillNewItem(r, item, dateChanged, session.UI());
        return accepted;
    });
    RunCommand(list, commands[r.kind]);
    // The session was declared before `accepted` and `r`, so it outlives them. Clearing the filler
    // drops the references before they could dangle.
    session.UI().SetItemFiller(nullptr);
    // Returns without saving, so the file keeps its former content.
    if (!accepted) {
        PrintError(QStringLiteral("nothing was added (--yes adds an item in the past)"));
        return EXIT_REFUSED;
    }
    // A difference and not a fixed 1, because a recurring item is expanded into its occurrences:
    // 12 items before and 17 after make 5 added.
    const int added = RealItems(list) - before;
    // The item can be accepted and still yield nothing. For example, a weekly rule for Mondays
    // from a Tuesday to the Friday after it meets no Monday.
    if (added <= 0) {
        PrintError(QStringLiteral("the recurrence has no day up to --until; nothing was added"));
        return EXIT_REFUSED;
    }
    // Comes after the count and before the save, so the file holds no placeholders, neither those
    // made by the command nor any the list had before.
    RemovePlaceholders(list);
    if (!list.OnSaveDocument(path))
        return EXIT_REFUSED;
    // The number is put in before the path. A path that itself contains "%1" is thus inserted last
    // and not taken for a place to fill.
    PrintOut(added == 1 ? QStringLiteral("Added 1 item to %1\n").arg(path)
                        : QStringLiteral("Added %1 items to %2\n").arg(added).arg(path));
    return EXIT_DONE;
}
