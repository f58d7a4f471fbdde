/*
 * Runs the command named by the first argument: a table pairs names with functions, the matching
 * one gets the remaining arguments, and its result is the exit status. No argument or an unknown
 * name gives a line on standard error and EXIT_USAGE. Help is answered before the table is
 * searched.
 */
#include "args.h"
#include "commands.h"

#include <cstdio>

int RunCommandLine(const QStringList& args) {
    struct Command {
        const char* name;
        int (*run)(const QStringList&);
    };
    static const Command commands[] = {
        {"show", RunShow},
        {"write", RunWrite},
        {"dump", RunDump},
        {"agenda", RunAgenda},
        {"export", RunExport},
        {"import-tdo", RunImportTdo},
        {"import-ics", RunImportIcs},
        {"add", RunAdd},
        {"page", RunPage},
        {"print", RunPrint},
        {"sync", RunSync},
    };
    if (args.isEmpty()) {
        std::fputs("kalvory-cli: a command is required (see kalvory-cli --help)\n", stderr);
        return EXIT_USAGE;
    }
    const QString name = args.first();
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h") ||
        name == QStringLiteral("help")) {
        PrintOut(ProgramHelp());
        return EXIT_DONE;
    }
    // Names match exactly, case included; mid(1) removes the name, so "dump a.td2" hands RunDump
    // just "a.td2".
    for (const Command& c : commands)
        if (name == QLatin1String(c.name))
            return c.run(args.mid(1));
    std::fprintf(stderr, "kalvory-cli: '%s' is not a command (see kalvory-cli --help)\n",
                 qUtf8Printable(name));
    return EXIT_USAGE;
}
