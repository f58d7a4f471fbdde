#pragma once

#include <QString>
#include <QStringList>

// Exit statuses of every command.
enum : int {
    EXIT_DONE = 0,    // success
    EXIT_REFUSED = 1, // a refused or failed operation (one line on standard error)
    EXIT_USAGE = 2,   // a usage error
};

// Each command takes the arguments after its name and answers its exit status.
int RunShow(const QStringList& args);
int RunWrite(const QStringList& args);
int RunDump(const QStringList& args);
int RunAgenda(const QStringList& args);
int RunExport(const QStringList& args);
int RunImportTdo(const QStringList& args);
int RunImportIcs(const QStringList& args);
int RunAdd(const QStringList& args);
int RunPage(const QStringList& args);
int RunPrint(const QStringList& args);
int RunSync(const QStringList& args);

// The export of a checked `export` command line to standard output (`output` empty) or to the
// file `output`: in the form `saveType` (export.h), of the list as stored, or with `filtered` of
// the items of its stored filter.
int ExportListFile(const QString& path, const QString& output, int saveType, bool filtered);

// The iCalendar side of import-ics and export --ics, once their command lines are checked: only
// kalvory-cli-full links it, kalvory-cli hands these over to that program.
int ImportCalendar(const QString& input, const QString& output, bool force);
int ExportCalendar(const QString& path, const QString& output, bool filtered);

// kalvory-cli: the program's own arguments, which the commands it hands over pass on as they are to
// kalvory-cli-full (in that program those commands run themselves).
void SetHandOverArguments(int argc, char** argv);

// The whole program: the command name first. Answers the exit status.
int RunCommandLine(const QStringList& args);
