// The user's documentation of kalvory-cli against the program itself: every command and every
// option that the program's own help names must be in the manual page (in the command's own
// section) and be offered by the shell completion, so that neither falls behind a new option.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

QString Run(const QString& program, const QStringList& args, const QByteArray& input = {},
            const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000)) << S(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Help(const QStringList& args) {
    return Run(QStringLiteral(KALVORY_CLI_PATH), args);
}

// The commands of the program's help: the indented first words under "Commands:".
QStringList Commands() {
    QStringList commands;
    bool inList = false;
    for (const QString& line : Help({QStringLiteral("--help")}).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Commands:"))) {
            inList = true;
            continue;
        }
        if (inList && line.trimmed().isEmpty())
            break;
        if (inList && line.startsWith(QStringLiteral("  ")) &&
            !line.startsWith(QStringLiteral("   ")))
            commands << line.trimmed().section(u' ', 0, 0);
    }
    return commands;
}

// The options a help text offers: words that begin with one or two dashes and a letter, on
// its usage lines (with their indented continuations in brackets) and its option lines. Other
// lines may name another command's options in passing.
QSet<QString> Options(const QString& help) {
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    QSet<QString> options;
    for (const QString& line : help.split(u'\n')) {
        const QString t = line.trimmed();
        if (!line.startsWith(QStringLiteral("Usage:")) && !t.startsWith(u'-') &&
            !t.startsWith(u'['))
            continue;
        for (auto it = option.globalMatch(line); it.hasNext();)
            options.insert(it.next().captured(1));
    }
    return options;
}

std::set<std::string> Names(const QSet<QString>& set) {
    std::set<std::string> names;
    for (const QString& s : set)
        names.insert(S(s));
    return names;
}

// The manual page as plain text: the roff escapes for dashes, fonts and backslashes removed.
QString ManPage() {
    QFile file(QStringLiteral(KALVORY_CLI_MANPAGE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KALVORY_CLI_MANPAGE;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.replace(QRegularExpression(QStringLiteral("\\\\f[BIRP]")), QString());
    text.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    return text;
}

// The part of the manual page under ".SS command", up to the next section or subsection.
QString ManSection(const QString& page, const QString& command) {
    const QString head = QStringLiteral("\n.SS ") + command + u'\n';
    const qsizetype start = page.indexOf(head);
    if (start < 0)
        return QString();
    static const QRegularExpression next(QStringLiteral("\n\\.S[SH] "));
    const qsizetype end = page.indexOf(next, start + head.size());
    return page.mid(start, end < 0 ? -1 : end - start);
}

// What the bash completion offers for the words typed so far (the last one being completed).
QSet<QString> Completions(const QStringList& words, const QString& folder = {}) {
    QString array;
    for (const QString& w : words)
        array += u'\'' + w + QStringLiteral("' ");
    const QString script = QStringLiteral("source '%1' || exit 3\n"
                                          "COMP_WORDS=(%2); COMP_CWORD=%3\n"
                                          "_kalvory_cli; printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(QStringLiteral(KALVORY_CLI_COMPLETION), array)
                               .arg(words.size() - 1);
    const QString out =
        Run(QStringLiteral("bash"), {QStringLiteral("--norc")}, script.toUtf8(), folder);
    QSet<QString> offered;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
        offered.insert(line);
    return offered;
}

TEST(CliDocsTest, TheHelpNamesTheCommandsWeExpect) {
    // Guards the parsing below: a help text in another shape would make every check vacuous.
    const QStringList commands = Commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("show")));
    EXPECT_TRUE(commands.contains(QStringLiteral("add")));
    EXPECT_TRUE(Options(Help({QStringLiteral("add"), QStringLiteral("--help")}))
                    .contains(QStringLiteral("--kind")));
}

TEST(CliDocsTest, ManualPageDescribesEveryCommandAndOption) {
    const QString page = ManPage();
    for (const QString& option : Options(Help({QStringLiteral("--help")})))
        EXPECT_TRUE(page.contains(option)) << S(option) << " of 'kalvory-cli --help'";
    for (const QString& command : Commands()) {
        const QString section = ManSection(page, command);
        ASSERT_FALSE(section.isEmpty()) << "no '.SS " << S(command) << "' in the manual page";
        for (const QString& option : Options(Help({command, QStringLiteral("--help")})))
            EXPECT_TRUE(section.contains(option))
                << S(option) << " of 'kalvory-cli " << S(command)
                << " --help' is missing from its section of the manual page";
    }
    for (const char* heading : {"EXIT STATUS", "FILES", "ENVIRONMENT", "EXAMPLES"})
        EXPECT_TRUE(page.contains(QStringLiteral("\n.SH ") + QLatin1String(heading))) << heading;
}

TEST(CliDocsTest, CompletionOffersEveryCommandAndExactlyItsOptions) {
    const QSet<QString> firstWords = Completions({QStringLiteral("kalvory-cli"), QString()});
    for (const QString& command : Commands())
        EXPECT_TRUE(firstWords.contains(command)) << S(command);

    for (const QString& command : Commands()) {
        QSet<QString> expected = Options(Help({command, QStringLiteral("--help")}));
        expected.insert(QStringLiteral("--help"));
        const QSet<QString> offered =
            Completions({QStringLiteral("kalvory-cli"), command, QStringLiteral("-")});
        for (const QString& option : expected)
            EXPECT_TRUE(offered.contains(option))
                << S(option) << " of '" << S(command) << "' is not completed";
        for (const QString& option : offered)
            EXPECT_TRUE(expected.contains(option))
                << S(option) << " is completed for '" << S(command) << "' but not in its help";
    }
}

TEST(CliDocsTest, CompletionOffersKindsAndListFiles) {
    const QString kalvory = QStringLiteral("kalvory-cli");
    EXPECT_EQ(Names(Completions({kalvory, QStringLiteral("add"), QStringLiteral("x.td2"),
                                 QStringLiteral("--kind"), QStringLiteral("app")})),
              Names(QSet<QString>{QStringLiteral("appointment"), QStringLiteral("application")}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"work.td2", "OLD.TDO", "notes.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lists")));
    EXPECT_EQ(Names(Completions({kalvory, QStringLiteral("agenda"), QString()}, dir.path())),
              Names(QSet<QString>{QStringLiteral("work.td2"), QStringLiteral("lists")}));
    EXPECT_EQ(Names(Completions({kalvory, QStringLiteral("show"), QString()}, dir.path())),
              Names(QSet<QString>{QStringLiteral("work.td2"), QStringLiteral("OLD.TDO"),
                                  QStringLiteral("lists")}));
    EXPECT_EQ(Names(Completions({kalvory, QStringLiteral("import-tdo"), QString()}, dir.path())),
              Names(QSet<QString>{QStringLiteral("OLD.TDO"), QStringLiteral("lists")}));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
