/*
 * Turns numeric help contexts into pages opened in the browser or short popup texts. A context
 * becomes an anchor name, and that name finds the page or the popup text; for ShowTopic, Filter
 * first decides which of the two ways applies. The copied pages and both lookup tables are made on
 * first use and kept for the rest of the run. Opening a page and showing a popup go through two
 * replaceable functions.
 */
#include "app/helpsystem.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWhatsThis>
#include <QWidget>

// The pages live in the resources of a static library: they must be registered by name.
static void RegisterHelpResources() {
    // Q_INIT_RESOURCE declares an external function and must not be used inside a namespace, which
    // is why this helper stands before Help.
    Q_INIT_RESOURCE(kalvory);
}

namespace Help {

namespace {

// Returned by reference so that SetOpener can replace the stored function in place.
Opener& CurrentOpener() {
    static Opener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

PopupShower& CurrentShower() {
    static PopupShower shower = [](const QString& text, QWidget* near) {
        // The popup appears at the centre of the widget, or at the mouse pointer when there is
        // none.
        const QPoint pos = near ? near->mapToGlobal(near->rect().center()) : QCursor::pos();
        QWhatsThis::showText(pos, text, near);
    };
    return shower;
}

// The help pages are copied out of the resources once per run, into the user's cache folder,
// so that the desktop's browser can open them.
QString HelpFolder() {
    static const QString folder = [] {
        RegisterHelpResources();
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty())
            base = QDir::tempPath();
        const QString dir = base + QStringLiteral("/kalvory/help");
        QDir().mkpath(dir);
        QDirIterator it(QStringLiteral(":/help"), QDir::Files);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = dir + u'/' + it.fileName();
            // QFile::copy does not overwrite, so a page left by an earlier run has to go first or
            // its old text would stay.
            QFile::remove(target);
            // Files copied out of the resources start read-only; the owner gets write permission
            // so that a later run can replace them.
            if (QFile::copy(source, target))
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther);
        }
        return dir;
    }();
    return folder;
}

// Context 26 is 1A in hexadecimal and gives "h1A". The lookups are case-sensitive, so the pages
// must write their digits in upper case.
QString Anchor(uint32_t context) {
    return u'h' + QString::number(context, 16).toUpper();
}

// Which page holds each anchor, read once from the pages themselves: a topic lives wherever a
// page gives an element its anchor, so a page is added without touching this file.
const QHash<QString, QString>& AnchorPages() {
    static const QHash<QString, QString> pages = [] {
        RegisterHelpResources();
        QHash<QString, QString> table;
        static const QRegularExpression anchor(QStringLiteral("\\bid=\"(h[0-9A-F]+)\""));
        QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            // Popup anchors stay out of this table; PageFor reaches that page only through its
            // fallback.
            if (it.fileName() == QStringLiteral("popups.html"))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString html = QString::fromUtf8(f.readAll());
            // When two pages carry the same anchor, the page read last wins.
            for (auto m = anchor.globalMatch(html); m.hasNext();)
                table.insert(m.next().captured(1), it.fileName());
        }
        return table;
    }();
    return pages;
}

QString PageFor(uint32_t context) {
    const QString page = AnchorPages().value(Anchor(context));
    if (!page.isEmpty())
        return page;
    // Reached only when no page holds the anchor. The top bit alone is enough: 0x80000005 without
    // a page of its own goes to the popup page.
    if ((context & 0x80000000u) || (context & 0xFFFF0000u) == kCommandBase)
        return QStringLiteral("popups.html");
    return QStringLiteral("index.html");
}

const QHash<QString, QString>& PopupTable() {
    static const QHash<QString, QString> table = [] {
        RegisterHelpResources();
        QHash<QString, QString> t;
        QFile f(QStringLiteral(":/help/popups.html"));
        // The empty table is then kept for the whole run, and ShowPopup opens a page for each
        // context instead.
        if (!f.open(QIODevice::ReadOnly))
            return t;
        const QString html = QString::fromUtf8(f.readAll());
        // One text may serve several controls (a field, its label and its arrows): the others
        // are named in data-ids.
        static const QRegularExpression entry(
            QStringLiteral("<p id=\"(h[0-9A-F]+)\"(?: data-ids=\"([h0-9A-F ]*)\")?[^>]*>(.*?)</p>"),
            QRegularExpression::DotMatchesEverythingOption);
        // An entry with id h1A and data-ids "h1B h1C" puts the same text under three keys. Markup
        // inside the paragraph is kept as part of the text.
        for (auto m = entry.globalMatch(html); m.hasNext();) {
            const auto match = m.next();
            const QString text = match.captured(3).trimmed();
            t.insert(match.captured(1), text);
            for (const QString& also : match.captured(2).split(u' ', Qt::SkipEmptyParts))
                t.insert(also, text);
        }
        return t;
    }();
    return table;
}

} // namespace

Request Filter(uint32_t context, bool popup) {
    // These dialog contexts are replaced first, so the popup test below judges the main topic and
    // not the dialog.
    if (context == kDialogBase + 2 || context == kDialogBase + 3 || context == kDialogBase + 6)
        context = kMainTopic;
    // The cast tests the top bit; the other test looks at bits 16 to 19 only, so 0x10005 is a
    // popup by it and 0x20005 is not. A popup asked for by the caller is never turned off.
    if (static_cast<int32_t>(context) < 0 || ((context >> 16) & 0xF) == 1)
        popup = true;
    return {context, popup};
}

QUrl TopicUrl(uint32_t context) {
    QUrl url = QUrl::fromLocalFile(HelpFolder() + u'/' + PageFor(context));
    // Set apart from the path, because fromLocalFile would take a "#" as part of the file name.
    url.setFragment(Anchor(context));
    return url;
}

QString PopupText(uint32_t context) {
    return PopupTable().value(Anchor(context));
}

bool ShowPopup(uint32_t context, QWidget* near) {
    const QString text = PopupText(context);
    // Without a popup text the context is opened as a page, and the result is then the opener's
    // answer.
    if (text.isEmpty())
        return CurrentOpener()(TopicUrl(context));
    CurrentShower()(text, near);
    return true;
}

bool ShowTopic(uint32_t context, QWidget* near) {
    // Passing false leaves the choice between popup and page to the context alone.
    const Request r = Filter(context, false);
    if (r.popup)
        return ShowPopup(r.context, near);
    return CurrentOpener()(TopicUrl(r.context));
}

bool ShowContents() {
    QUrl url = QUrl::fromLocalFile(HelpFolder() + QStringLiteral("/index.html"));
    return CurrentOpener()(url);
}

bool ShowSearch() {
    return CurrentOpener()(QUrl::fromLocalFile(HelpFolder() + QStringLiteral("/search.html")));
}

// Takes effect from the next call on, also for popups that fall back to a page.
void SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}
void SetPopupShower(PopupShower shower) {
    CurrentShower() = std::move(shower);
}

} // namespace Help
