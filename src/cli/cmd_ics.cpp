// import-ics and export --ics: the commands over the iCalendar side, which only kalvory-cli-full
// links (kalvory-cli hands them over).
#include "args.h"
#include "clisession.h"
#include "cliui.h"
#include "commands.h"
#include "storedlist.h"

#include "document/export.h"
#include "document/icalendar.h"
#include "document/liststorage.h"
#include "document/tododoc.h"

// Turns an iCalendar file into a new list file, and passes calendar exports to the shared list
// export with the iCalendar form chosen. The import checks the target before it reads or parses
// anything, and every refusal up to that point of parsing returns before OnSaveDocument is
// reached.
int ImportCalendar(const QString& input, const QString& output, bool force) {
    CCliSession session(QStringLiteral("import-ics ") + input + u' ' + output);
    if (!MayWriteNewList(output, force))
        return EXIT_REFUSED;
    QByteArray bytes;
    CFileError error;
    if (!ReadWholeFile(input, bytes, error)) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(input, error.description));
        return EXIT_REFUSED;
    }
    CToDoDoc list;
    CICalendarRead read;
    if (!ReadICalendar(bytes, list, read)) {
        PrintError(QStringLiteral("%1: %2; nothing was written").arg(input, read.error));
        return EXIT_REFUSED;
    }
    // The summary has to be built here, while read.items is still whole; the next step moves the
    // items into the list.
    const QString summary = ICalendarImportSummary(read);
    list.AddItems(std::move(read.items));
    if (!list.OnSaveDocument(output))
        return EXIT_REFUSED;
    PrintOut(summary + u'\n');
    return EXIT_DONE;
}

int ExportCalendar(const QString& path, const QString& output, bool filtered) {
    return ExportListFile(path, output, SAVE_ICALENDAR, filtered);
}
