// page: one page sent now through the pager engine and the modem's serial line.
#include "args.h"
#include "clisession.h"
#include "cliui.h"
#include "commands.h"

#include "serialpager.h"

#include "app/todoapp.h"
#include "notify/alphapage.h"
#include "notify/pagerstatus.h"
#include "notify/pagestatus.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

// An empty description leaves each option's explanation to the usage text passed to CArgs in
// RunPage; the last argument only names the value.
const QCommandLineOption kTo(QStringLiteral("to"), QString(), QStringLiteral("PAGERID"));
const QCommandLineOption kDevice(QStringLiteral("device"), QString(), QStringLiteral("PATH"));
const QCommandLineOption kAccessNumber(QStringLiteral("access-number"), QString(),
                                       QStringLiteral("NUMBER"));

// The first name is the key that CArgs takes in IsSet and Value, so the lookups in RunPage do not
// repeat the spelling.
QString Name(const QCommandLineOption& o) {
    return o.names().first();
}

// One status change: its code and text on one line of standard error.
void PrintStatus(int code, const QString& text) {
    std::fprintf(stderr, "%d %s\n", code, qUtf8Printable(OneLine(text)));
}

} // namespace

// Fills the pager's properties, starts the call through its call state, then waits in a local
// event loop until the pager reports the end. The exit status comes from the status codes seen on
// the way, not from how the call ended.
int RunPage(const QStringList& args) {
    CArgs a(QStringLiteral("page"),
            QStringLiteral(
                "Usage: kalvory-cli page --to PAGERID [--device PATH] [--access-number NUMBER] "
                "TEXT\n"
                "\n"
                "Sends one page now, through the modem and the paging service of the pager\n"
                "preferences in kalvory3.ini, as the desktop program sends a queued page: TEXT is "
                "cut to\n"
                "MaxMsgSize characters, trailing blanks are dropped and control characters are "
                "sent\n"
                "escaped. Every status change of the call is one line on standard error: its "
                "code and\n"
                "text (negative codes are errors). No list is read or written.\n"
                "Exit status: 0 when the paging service accepted the page, 1 when it did not "
                "(busy,\n"
                "no carrier, refused pager id, time-out, a device that cannot be opened), 2 for "
                "a usage\n"
                "error.\n"
                "\n"
                "  --to PAGERID             the pager to page\n"
                "  --device PATH            the modem's device instead of the one of the "
                "preferences\n"
                "  --access-number NUMBER   the paging service's number instead of "
                "AccessNumber\n"),
            {kTo, kDevice, kAccessNumber}, 1);
    int exitCode = EXIT_DONE;
    if (!a.Parse(args, exitCode))
        return exitCode;
    const QString pagerId = a.Value(Name(kTo));
    // at(0) needs a non-empty list, so this relies on Parse returning true only when TEXT is
    // there.
    const QString text = a.Positionals().at(0);
    if (pagerId.isEmpty())
        return a.UsageError(QStringLiteral("--to PAGERID is required"));
    if (text.isEmpty())
        return a.UsageError(QStringLiteral("the page's TEXT is empty"));

    CCliSession session(QStringLiteral("page"));
    CToDoApp& app = session.App();
    CSerialPager serial;
    CAlphaPage& pager = serial.Pager();
    // The preferences go in first so that the device and number options set next replace them for
    // this call; the other way round the options could be overwritten.
    SetPagerProperties(pager, app, false);
    if (a.IsSet(Name(kDevice)))
        pager.SetProperty(CAlphaPage::DISPID_DEVICE, a.Value(Name(kDevice)));
    if (a.IsSet(Name(kAccessNumber)))
        pager.SetProperty(CAlphaPage::DISPID_ACCESS_NUMBER, a.Value(Name(kAccessNumber)));
    // The property is tested, not the option, so a number from either source will do, and an
    // --access-number given with an empty value is caught too.
    if (pager.Property(CAlphaPage::DISPID_ACCESS_NUMBER).toString().isEmpty()) {
        PrintError(QStringLiteral("page: no access number: set AccessNumber in kalvory3.ini or "
                                  "give --access-number"));
        return EXIT_REFUSED;
    }

    // Once true it stays true: a status that follows PAGER_ACCEPTED cannot turn an accepted page
    // into a failure.
    bool accepted = false;
    QEventLoop loop;
    // Both handlers are in place before the call state is set to 1, so nothing reported while the
    // call starts is lost.
    pager.StatusChange = [&accepted](int16_t code, const QString& status) {
        PrintStatus(code, status);
        accepted = accepted || code == PAGER_ACCEPTED;
    };
    pager.CallEnded = [&loop] { loop.quit(); };
    pager.SetProperty(CAlphaPage::DISPID_PAGER_ID, pagerId);
    pager.SetProperty(CAlphaPage::DISPID_MESSAGE,
                      CutPageMessage(text, app.Preferences().MaxMsgSize));
    // State 1 starts the call, so the pager id, the message, the device and the number must all be
    // set by now.
    pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 1);
    // The status window's time-out for one page: the call is given up after it.
    QTimer timeout;
    timeout.setSingleShot(true);
    // The time-out does not leave the loop itself. It sets call state 2, and the wait ends when
    // CallEnded arrives.
    QObject::connect(&timeout, &QTimer::timeout,
                     [&pager] { pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 2); });
    // QTimer counts in milliseconds, hence the factor: a limit of 60 seconds becomes 60000.
    timeout.start(PageCallTimeout(1) * 1000);
    // A call that fails at once may have ended inside the SetProperty above. Its quit() came
    // before exec() and had no effect, so entering the loop then would mean waiting for an end
    // that has already passed.
    if (pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt() == 1)
        loop.exec();
    return accepted ? EXIT_DONE : EXIT_REFUSED;
}
