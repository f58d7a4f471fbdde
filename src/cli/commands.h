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

// kalvory-cli: the program's own arguments, which print, sync and page hand over as they are to
// kalvory-cli-full (in that program those commands run themselves).
void SetHandOverArguments(int argc, char** argv);

// The whole program: the command name first. Answers the exit status.
int RunCommandLine(const QStringList& args);
