// show --json, write --json and dump: the stored content of a list, without any processing.
#include "args.h"
#include "clisession.h"
#include "commands.h"
#include "jsonform.h"
#include "jsonoutput.h"
#include "storedlist.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "document/tododoc.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Converts between list files and plain text: show turns a list into JSON, write builds a list
// file from such JSON, and dump prints the document's own database dump. Each command parses its
// arguments before it opens a session, then loads its input completely before it produces output.
// For show and dump the input is a stored list; for write it is JSON text that fills a fresh
// document, which is then saved. Failures on the way return EXIT_REFUSED, so a script can rely on
// the exit status.
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kForce(QStringLiteral("force"));

// Reads all of `path` ("-" is standard input); false with a one-line reason.
bool ReadInput(const QString& path, QByteArray& bytes, QString& error) {
    // One QFile serves both sources, so the error checks below work alike for standard input and
    // for a named file.
    QFile file;
    const bool opened = path == QStringLiteral("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    // readAll has no failure result of its own: after a read error it returns what it got so far,
    // possibly nothing. Without this check a broken read would pass for a short or empty input.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int RunShow(const QStringList& args) {
    CArgs a(QStringLiteral("show"),
            QStringLiteral(
                "Usage: kalvory-cli show --json FILE\n"
                "\n"
                "Prints the stored content of a list file (.td2) as one JSON object, exactly as "
                "the list\n"
                "reader decodes it: nothing purged, no day processing, status words as read.\n"
                "  {\"header\":{...}, \"font\":{...}, \"filter\":{...} or null, \"items\":[{...}, "
                "...]}\n"
                "Integers are numbers (time stamps and intervals in seconds), strings are text.\n"
                "A 1.0 list (.tdo) gives its items as the import builds them (header, font and "
                "filter null);\n"
                "a damaged record ends the items there, reports the file error and exits 1.\n"
                "A file that the reader refuses: its message on standard error, exit status 1.\n"),
            {kJson}, 1);
    // When Parse answers false, the command ends with whatever exitCode then holds, so Parse
    // decides the status; EXIT_DONE stands if it leaves the variable alone.
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    if (!a.IsSet(kJson.names().first()))
        return a.UsageError(QStringLiteral("--json is required (JSON is the form show prints)"));
    const QString path = a.Positionals().first();

    CCliSession session(QStringLiteral("show ") + path);
    // The path alone selects the reader. A 1.0 list is loaded into a document, while other lists
    // stay in the stored form and never pass through a CToDoDoc.
    if (IsVersion1Path(path)) {
        CToDoDoc list;
        bool complete = false;
        if (!LoadVersion1Items(path, list, complete))
            return EXIT_REFUSED;
        // The three null pointers stand for header, font and filter, which this form prints as
        // null. The items are printed even when complete is false, so a damaged file still yields
        // its readable part, and only the exit status tells the two cases apart.
        WriteListJson(stdout, nullptr, nullptr, nullptr, list.GetCount(),
                      [&list](int i) -> const CToDoItem& { return *list.GetItem(i); });
        return complete ? EXIT_DONE : EXIT_REFUSED;
    }

    CListFileData stored;
    if (!LoadStoredList(path, stored))
        return EXIT_REFUSED;
    const auto& items = stored.contents.items;
    // The filter is passed only when hasFilter is set; otherwise the null pointer becomes a JSON
    // null. The lambda returns references into stored, which therefore has to outlive the call.
    WriteListJson(stdout, &stored.header, &stored.contents.font,
                  stored.contents.hasFilter ? &stored.filter : nullptr, int(items.size()),
                  [&items](int i) -> const CToDoItem& { return *items[size_t(i)]; });
    return EXIT_DONE;
}

int RunWrite(const QStringList& args) {
    CArgs a(QStringLiteral("write"),
            QStringLiteral("Usage: kalvory-cli write --json ITEMS.json OUT.td2 [--force]\n"
                           "\n"
                           "Writes a list file from a JSON object of the shape that 'show --json' "
                           "prints (ITEMS.json\n"
                           "may be - for standard input). \"items\" is required; \"header\" (the "
                           "window placement:\n"
                           "m_rcWindow, m_fMaximized, m_fMinimized), \"font\" and \"filter\" are "
                           "optional and default to\n"
                           "those of a new list. The file always records this program's version "
                           "and document version\n"
                           "30003. Items are written in the given order with every field as given "
                           "(the status word with\n"
                           "all its bits); a missing field takes the value of a new item. Unknown "
                           "fields are refused.\n"
                           "\n"
                           "  --force   replace an existing OUT.td2 (never one that another "
                           "program holds open)\n"),
            {kJson, kForce}, 2);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    if (!a.IsSet(kJson.names().first()))
        return a.UsageError(QStringLiteral("--json is required (JSON is the form write reads)"));
    const QString input = a.Positionals().at(0);
    // The output path is made absolute once, so the existence check, the messages and the save all
    // use the same path. The input stays as typed because "-" has a meaning of its own in
    // ReadInput.
    const QString output = QFileInfo(a.Positionals().at(1)).absoluteFilePath();

    CCliSession session(QStringLiteral("write ") + input + u' ' + output);
    QByteArray text;
    QString error;
    if (!ReadInput(input, text, error)) {
        PrintError(error);
        return EXIT_REFUSED;
    }
    CJsonList parsed;
    // Parsing finishes before the output is looked at, so malformed JSON is reported first and an
    // existing list is still untouched.
    if (!ListFromJson(text, parsed, error)) {
        PrintError(QStringLiteral("%1: %2").arg(input, error));
        return EXIT_REFUSED;
    }
    // With --force this check is skipped and the decision passes to OnSaveDocument, whose failure
    // also ends in EXIT_REFUSED.
    if (QFileInfo::exists(output) && !a.IsSet(kForce.names().first())) {
        PrintError(QStringLiteral("%1 exists; add --force to replace it").arg(output));
        return EXIT_REFUSED;
    }

    // The document starts as a new list, and only the parts present in the JSON replace its
    // defaults.
    CToDoDoc list;
    if (parsed.hasHeader) {
        const int32_t* rc = parsed.header.m_rcWindow;
        // m_rcWindow holds left, top, right and bottom, but QRect takes a position and a size. For
        // example 100, 50, 900, 650 becomes a window at 100, 50 that is 800 wide and 600 high.
        list.SetWindowPlacement(QRect(rc[0], rc[1], rc[2] - rc[0], rc[3] - rc[1]),
                                parsed.header.m_fMaximized != 0, parsed.header.m_fMinimized != 0);
    }
    if (parsed.hasFont)
        list.SetFont(parsed.font);
    if (parsed.hasFilter)
        list.UserFilter().CopyFrom(*parsed.filter);
    // Items are appended in their JSON order and moved out, so parsed.items must not be read after
    // this loop.
    for (auto& item : parsed.items)
        list.AppendStoredItem(std::move(item));
    if (!list.OnSaveDocument(output))
        return EXIT_REFUSED;
    return EXIT_DONE;
}

namespace {

// Runs `write` with the log going to standard output instead, without time stamps.
void LogToStandardOutput(const std::function<void()>& write) {
    // The capture is set just around the call and reset with nullptr, so log lines written before
    // or after it don't mix with the command's output.
    TheApp().Log().SetCapture(stdout);
    write();
    TheApp().Log().SetCapture(nullptr);
}

} // namespace

int RunDump(const QStringList& args) {
    CArgs a(
        QStringLiteral("dump"),
        QStringLiteral(
            "Usage: kalvory-cli dump FILE.td2\n"
            "\n"
            "Prints the database dump of a list on standard output: the lines the desktop "
            "program's\n"
            "Database Dump writes to its log (the file name, the number of items, then each item's "
            "dump),\n"
            "without the log's time stamps. The items are those stored in the file, as read.\n"),
        {}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const QString path = a.Positionals().first();

    CCliSession session(QStringLiteral("dump ") + path);
    CListFileData stored;
    if (!LoadStoredList(path, stored))
        return EXIT_REFUSED;
    CToDoDoc list;
    // OnDatabaseDump belongs to the document, so the stored data is first put into one, along with
    // the path.
    FillListFromStored(stored, list, path);
    LogToStandardOutput([&list] { list.OnDatabaseDump(); });
    return EXIT_DONE;
}
