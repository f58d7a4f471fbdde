#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

// The options of one command, parsed. --help (-h) is always known.
class CArgs {
public:
    // `positionals`: how many positional arguments the command takes (exactly).
    CArgs(QString command, QString help, QList<QCommandLineOption> options, int positionals);

    // Parses `args`. Answers false when the command must end at once, with `exitCode` set: 0
    // after --help was printed, 2 after a usage error was reported.
    bool Parse(const QStringList& args, int& exitCode);

    bool IsSet(const QString& name) const { return m_parser.isSet(name); }
    QString Value(const QString& name) const { return m_parser.value(name); }
    QStringList Values(const QString& name) const { return m_parser.values(name); }
    QStringList Positionals() const { return m_parser.positionalArguments(); }

    // A usage error of this command: one line on standard error; answers 2.
    int UsageError(const QString& text) const;

private:
    QString m_command;
    QString m_help;
    int m_positionals;
    QCommandLineParser m_parser;
};

// --days N of the commands that show days.
constexpr int kMaxDays = 3650;
QCommandLineOption DaysOptionSpec();
// Its value: 0 when not given, -1 when not a number of days from 1 to kMaxDays.
int DaysOption(const CArgs& a);

// The help of the whole program.
QString ProgramHelp();

// Prints `text` on standard output as UTF-8.
void PrintOut(const QString& text);
void PrintOut(const QByteArray& bytes);
