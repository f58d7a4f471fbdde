// sync: two-way sync of a list with a calendar on a CalDAV server, for cron and for machines
// without a desktop.
#include "args.h"
#include "clisession.h"
#include "commands.h"
#include "storedlist.h"

#include "app/todoapp.h"
#include "davclient.h"
#include "discovery.h"
#include "document/tododoc.h"
#include "resources/stringtable.h"
#include "secretstore.h"
#include "syncengine.h"
#include "syncsettings.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs one two-way sync between a list file and a CalDAV calendar, from the command line and
// without a window. RunSync merges the remembered account with the options, obtains the password,
// opens the list, finds the calendar and then hands both to the sync engine. The password lookup,
// the discovery and the engine answer through callbacks, so each is wrapped in a local event loop
// that turns it into a plain blocking step. The account is written back to the settings only after
// a sync that succeeded.
const QCommandLineOption kUrl(QStringLiteral("url"), QString(), QStringLiteral("URL"));
const QCommandLineOption kUser(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
const QCommandLineOption kPasswordFile(QStringLiteral("password-file"), QString(),
                                       QStringLiteral("FILE"));

QString Name(const QCommandLineOption& o) {
    return o.names().first();
}

// The password in `path`: its first line. The file must belong to the user and be readable by
// no one else.
bool ReadPasswordFile(const QString& path, QString& password, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The checks use the handle of the file already open, not its path, so they describe the very
    // file that is read below even if the path is replaced meanwhile.
    struct stat st {};
    if (fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    // The mask 077 covers every permission of group and others. Mode 0600 leaves 0 and passes;
    // mode 0640 leaves 040 and is refused. A file owned by another user is refused whatever its
    // mode.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        error = QStringLiteral("%1 can be read by others (chmod 600 it)").arg(path);
        return false;
    }
    // At most 4096 bytes are read, so the password has to fit in them. Without a newline, all the
    // bytes read count as the first line.
    const QByteArray bytes = file.read(4096);
    const qsizetype end = bytes.indexOf('\n');
    password = QString::fromUtf8(end >= 0 ? bytes.left(end) : bytes);
    // A file with Windows line ends leaves a carriage return before the newline: "abc\r\n" is cut
    // to "abc\r" above and to "abc" here.
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return true;
}

bool ReadStoredPassword(const QString& url, const QString& user, QString& password,
                        QString& error) {
    // exec() blocks until the callback calls quit(), which only ends a loop that is already
    // running; the answer therefore has to arrive from within exec(). The callback writes to the
    // caller's variables by reference, and they stay alive because this function waits.
    QEventLoop loop;
    SecretStore::ReadPassword(url, user, [&](const QString& p, const QString& e) {
        password = p;
        error = e.isEmpty() ? QString()
                            : QStringLiteral("no password for %1 in the secret store (%2); give "
                                             "--password-file")
                                  .arg(user, e);
        loop.quit();
    });
    loop.exec();
    return error.isEmpty();
}

// The calendar behind `address`: itself, or the only one found there.
bool FindCalendar(CDavClient& client, const QUrl& address, QUrl& calendar, QString& error) {
    CCalDavDiscovery discovery(client);
    QEventLoop loop;
    std::vector<CCalendarInfo> found;
    discovery.Find(address, [&](const std::vector<CCalendarInfo>& calendars, const QString& e) {
        // The list is copied because it is used after the callback has returned.
        found = calendars;
        error = e;
        loop.quit();
    });
    loop.exec();
    // Several calendars are refused rather than guessed at. The message lists their addresses, so
    // that one can be copied into --url, with any user information removed from what is printed.
    if (found.size() > 1) {
        QStringList urls;
        for (const CCalendarInfo& c : found)
            urls << c.url.toDisplayString(QUrl::RemoveUserInfo);
        error = QStringLiteral("%1 holds several calendars, give one with --url: %2")
                    .arg(address.toDisplayString(QUrl::RemoveUserInfo),
                         urls.join(QStringLiteral(", ")));
        return false;
    }
    // With nothing found, error keeps the text that the discovery passed to the callback.
    if (found.empty())
        return false;
    calendar = found.front().url;
    return true;
}

} // namespace

int RunSync(const QStringList& args) {
    CArgs a(
        QStringLiteral("sync"),
        QStringLiteral(
            "Usage: kalvory-cli sync FILE.td2 [--url URL] [--user NAME] [--password-file FILE]\n"
            "\n"
            "Syncs the list both ways with a calendar on a CalDAV server: what changed on one\n"
            "side since the last sync goes to the other; an item changed on both sides is kept\n"
            "twice (the server's version, and the list's as a copy beside it). The URL is a\n"
            "calendar's own address or the server's (its calendar is found there when it has\n"
            "only one). The URL and the user are remembered for the list in the settings; the\n"
            "password comes from the desktop's secret store, or from --password-file, a file\n"
            "that only its owner can read. What the last sync saw is kept beside the list in\n"
            ".NAME.td2.sync. Exit status 0 when the list and the calendar are in sync.\n"
            "\n"
            "  --url URL             the calendar (or the server) to sync with\n"
            "  --user NAME           the user on the server\n"
            "  --password-file FILE  the password, on the file's first line\n"),
        {kUrl, kUser, kPasswordFile}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const QString path = a.Positionals().first();

    CCliSession session(QStringLiteral("sync"));
    CSyncSettings account = CSyncSettings::Read(session.App().Settings(), path);
    // Options override the remembered values one by one, so --user alone keeps the stored URL. The
    // changes stay in account until the sync has succeeded.
    if (a.IsSet(Name(kUrl)))
        account.url = a.Value(Name(kUrl));
    if (a.IsSet(Name(kUser)))
        account.user = a.Value(Name(kUser));
    if (account.url.isEmpty())
        return a.UsageError(QStringLiteral("no calendar is set up for %1; give --url").arg(path));
    // Strict mode rejects a malformed address instead of repairing it. User information inside the
    // URL is refused too, as the credentials go to the client separately.
    const QUrl address(account.url, QUrl::StrictMode);
    if (!address.isValid() || !address.userInfo().isEmpty())
        return a.UsageError(QStringLiteral("--url: not an address without a user and password"));

    QString password, error;
    // --password-file takes precedence over the secret store. Without it the store is asked only
    // when a user is known; with no user the password stays empty.
    if (a.IsSet(Name(kPasswordFile))) {
        if (!ReadPasswordFile(a.Value(Name(kPasswordFile)), password, error)) {
            PrintError(error);
            return EXIT_REFUSED;
        }
    } else if (!account.user.isEmpty() &&
               !ReadStoredPassword(account.url, account.user, password, error)) {
        PrintError(error);
        return EXIT_REFUSED;
    }

    CToDoDoc list;
    if (!OpenListForWriting(list, path))
        return EXIT_REFUSED;

    CDavClient client;
    client.SetCredentials(account.user, password);
    // The certificate pinned in the desktop's setup dialog for this list, if any.
    client.SetPinnedCertificate(account.certificate);
    QUrl calendar;
    if (!FindCalendar(client, address, calendar, error)) {
        PrintError(error);
        return EXIT_REFUSED;
    }
    CSyncEngine engine(client);
    CSyncReport report;
    QEventLoop loop;
    // The callback copies the report, so the counts and the error are still there once the loop
    // has ended.
    engine.Run(list, calendar, [&](const CSyncReport& r) {
        report = r;
        loop.quit();
    });
    loop.exec();
    if (!report.inSync) {
        PrintError(report.error);
        return EXIT_REFUSED;
    }
    // A failed sync returns above, so a mistyped --url or --user is not remembered. account.url is
    // still the address as given, not the calendar found, so a server address goes through
    // FindCalendar again next time.
    account.Write(session.App().Settings(), path);
    PrintOut(QStringLiteral("In sync with %1: %2 up, %3 deleted there, %4 down, %5 deleted here, "
                            "%6 conflict(s) kept twice\n")
                 .arg(calendar.toDisplayString(QUrl::RemoveUserInfo))
                 .arg(report.uploaded)
                 .arg(report.deletedRemote)
                 .arg(report.downloaded)
                 .arg(report.deletedLocal)
                 .arg(report.conflicts));
    return EXIT_DONE;
}
