/*
 * Parses the options of one command and turns each early end into an exit code, with errors on
 * standard error and help on standard output. Parse must run before the option values are read,
 * since they come from the same parser.
 */
#include "args.h"

#include "cliui.h"
#include "commands.h"

#include <cstdio>

CArgs::CArgs(QString command, QString help, QList<QCommandLineOption> options, int positionals)
    : m_command(std::move(command)), m_help(std::move(help)), m_positionals(positionals) {
    // Options may also follow the positional arguments, as in `FILE --days 7`.
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    options.append(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    m_parser.addOptions(options);
}

bool CArgs::Parse(const QStringList& args, int& exitCode) {
    // QCommandLineParser takes the first element as the program's name and skips it, so one is put
    // in front of the arguments.
    if (!m_parser.parse(QStringList{QStringLiteral("kalvory-cli")} + args)) {
        exitCode = UsageError(m_parser.errorText());
        return false;
    }
    // Tested before the positional arguments are counted, so that `--help` works without a file.
    if (m_parser.isSet(QStringLiteral("help"))) {
        PrintOut(m_help);
        exitCode = EXIT_DONE;
        return false;
    }
    const qsizetype given = m_parser.positionalArguments().size();
    if (given != m_positionals) {
        // With one argument expected and `a b` given, value(1) is `b`, the first one too many.
        exitCode = UsageError(given < m_positionals
                                  ? QStringLiteral("missing arguments")
                                  : QStringLiteral("unexpected argument '%1'")
                                        .arg(m_parser.positionalArguments().value(m_positionals)));
        return false;
    }
    return true;
}

int CArgs::UsageError(const QString& text) const {
    std::fprintf(stderr, "kalvory-cli %s: %s (see kalvory-cli %s --help)\n",
                 qUtf8Printable(m_command), qUtf8Printable(OneLine(text)),
                 qUtf8Printable(m_command));
    return EXIT_USAGE;
}

QCommandLineOption DaysOptionSpec() {
    // The description is empty because the help text is written by hand and passed to CArgs, not
    // generated by the parser.
    return QCommandLineOption(QStringLiteral("days"), QString(), QStringLiteral("N"));
}

int DaysOption(const CArgs& a) {
    if (!a.IsSet(QStringLiteral("days")))
        return 0;
    bool ok = false;
    const int days = a.Value(QStringLiteral("days")).toInt(&ok);
    // `--days 7` gives 7, while `--days 0`, `--days 3651` and `--days x` all give -1. That keeps a
    // bad value distinct from 0, which means the option is absent.
    return ok && days >= 1 && days <= kMaxDays ? days : -1;
}

void PrintOut(const QByteArray& bytes) {
    // Writes by length, so a null byte in the data does not cut the output short.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void PrintOut(const QString& text) {
    PrintOut(text.toUtf8());
}

QString ProgramHelp() {
    return QStringLiteral(
        "Usage: kalvory-cli COMMAND [OPTIONS] ARGUMENTS\n"
        "\n"
        "The to-do lists of Kalvory on the command line.\n"
        "\n"
        "Commands:\n"
        "  show --json FILE              the stored content of a list (.td2) or a 1.0 list (.tdo) "
        "as JSON\n"
        "  write --json ITEMS.json OUT   write a list file from JSON of the same shape\n"
        "  dump FILE                     the database dump of a list\n"
        "  agenda FILE                   the days and items as the list's window shows them\n"
        "  export --txt|--csv|--ics FILE the text, comma-separated or iCalendar export of a list\n"
        "  import-tdo FILE.tdo OUT.td2   import a 1.0 list into a new list file\n"
        "  import-ics FILE.ics OUT.td2   import an iCalendar file into a new list file\n"
        "  add FILE --kind KIND --desc TEXT   add an item to a list\n"
        "  page --to PAGERID TEXT        send one page now through the modem\n"
        "  print FILE -o OUT.pdf         the printed report of a list as a PDF file\n"
        "  sync FILE [--url URL]         sync a list both ways with a calendar on a CalDAV server\n"
        "\n"
        "'kalvory-cli COMMAND --help' describes each command.\n"
        "Exit status: 0 success, 1 a refused or failed operation, 2 a usage error.\n");
}
