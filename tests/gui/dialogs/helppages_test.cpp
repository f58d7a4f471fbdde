// The help pages against the windows they describe: every dialog and property page has a page
// of its own holding its topic, and every control that has an identifier (outside OK, Cancel and
// the help buttons) has its what's-this text; the list window's and the kinds' topics exist.
#include "guitestsupport.h"
#include "testenv.h"

#include "app/helpsystem.h"
#include "dialogs/dialogbase.h"
#include "dialogs/edititemsheet.h"
#include "dialogs/preferencessheet.h"
#include "dialogs/syncsetupdlg.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/pagestatusdlg.h"
#include "schedule/misseditemsdlg.h"
#include "schedule/reminderdlg.h"
#include "view/aboutdlg.h"
#include "view/calendardlg.h"
#include "view/filterdlg.h"
#include "view/messagedlg.h"
#include "view/purgedlg.h"
#include "view/viewfilter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// Compares the help pages in the program's resources with the windows that refer to them. The
// fixture supplies a factory for each window; CheckWindow walks a built window, checks the popup
// texts of its controls and gathers the template numbers. TopicOf then turns a context into its
// page and tells whether the anchor is there. The last test needs no window: it follows the links
// between the pages themselves.
std::string S(const QString& s) {
    return s.toStdString();
}

// The help page a context opens, and whether that page holds the context's anchor.
struct Topic {
    QString page;
    // Stays false when the page cannot be opened, so a missing page and a missing anchor fail the
    // same check.
    bool anchored = false;
};

// Takes just the file name and the fragment from the address and reads the page of that name from
// the resources. The anchor is sought as literal text: a fragment "h20073" needs id="h20073" in
// the page, with the same case and double quotes.
Topic TopicOf(uint32_t context) {
    const QUrl url = Help::TopicUrl(context);
    QFile f(QStringLiteral(":/help/") + url.fileName());
    Topic t{url.fileName()};
    if (f.open(QIODevice::ReadOnly))
        t.anchored = f.readAll().contains(QStringLiteral("id=\"%1\"").arg(url.fragment()).toUtf8());
    return t;
}

// Every dialog of the program and its pages: the template numbers and the controls with an
// identifier that have no text of their own.
struct Window {
    const char* name;
    // A factory rather than a finished window, so that a window is built when its turn comes and
    // is gone before the next one.
    std::function<std::unique_ptr<QWidget>()> make;
};

// Adds to the caller's set instead of returning one, so that the numbers of several windows come
// together. A template met twice counts once.
void CheckWindow(QWidget& window, std::set<unsigned>& templates) {
    QList<QWidget*> all = window.findChildren<QWidget*>();
    // findChildren goes down through all levels but leaves out the window itself, which may be a
    // dialog with a template of its own.
    all.push_back(&window);
    for (QWidget* w : all) {
        if (auto* d = qobject_cast<CDialogBase*>(w))
            templates.insert(d->TemplateId());
        if (auto* p = qobject_cast<CPropertyPageBase*>(w))
            templates.insert(p->TemplateId());
        const int id = ControlId(w);
        if (!HasControlHelp(id))
            continue;
        // An expectation, not an assertion: the walk goes on, and one run names all the controls
        // that lack a text. The cast keeps the sum unsigned, as a context such as 0x8000046C does
        // not fit a signed int.
        EXPECT_FALSE(Help::PopupText(Help::kControlBase + uint32_t(id)).isEmpty())
            << "control " << id << " (" << w->metaObject()->className() << " \""
            << S(w->property("text").toString()) << "\") has no what's-this text";
    }
}

class HelpPagesTest : public ::testing::Test {
protected:
    // The clock is fixed at 10:00 on the day the item is due, so windows that show the item do not
    // depend on when the test runs.
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0, 0);
        m_item.m_wType = ITEM_APPOINTMENT;
        m_item.m_DueDate = CTimeStamp(2026, 12, 18, 12, 0, 0);
        m_item.m_DueTime = CTimeInterval(0, 11, 0, 0);
        m_item.m_szDescription = QStringLiteral("Dentist");
    }
    // The factories capture the fixture and hand its item, list and filter to the windows. Both
    // the factories and what they build must therefore be gone before the fixture is. A new dialog
    // needs an entry here to be covered.
    std::vector<Window> Windows() {
        return {
            {"About", [] { return std::make_unique<CAboutDlg>(); }},
            {"reminder window", [this] { return std::make_unique<CReminderDlg>(m_item, &m_list); }},
            {"missed items",
             [] {
                 return std::make_unique<CMissedItemsDlg>(std::vector<CMissedItem>{
                     {1700000001, ITEM_APPOINTMENT, QStringLiteral("Dentist"),
                      QStringLiteral("Errands"), CTimeStamp(2026, 12, 17, 9, 0, 0)}});
             }},
            {"message box",
             [] { return std::make_unique<CMessageDlg>(QStringLiteral("Text"), 0u, nullptr); }},
            {"page status", [] { return std::make_unique<CPageStatusDlg>(); }},
            {"item editor", [this] { return std::make_unique<CEditItemSheet>(m_item, m_list); }},
            {"purge", [this] { return std::make_unique<CPurgeDlg>(30, m_list); }},
            {"calendar", [this] { return std::make_unique<CCalendarDlg>(m_list); }},
            {"preferences", [] { return std::make_unique<CPreferencesSheet>(); }},
            {"calendar sync", [this] { return std::make_unique<CSyncSetupDlg>(m_list); }},
            {"filter",
             [this] {
                 return std::make_unique<CFilterDlg>(m_filter, m_list, QStringLiteral("Filter"));
             }},
        };
    }
    CToDoItem m_item;
    CToDoDoc m_list;
    CViewFilter m_filter;
};

TEST_F(HelpPagesTest, EveryDialogAndPageHasItsOwnPageAndEveryControlItsText) {
    std::set<unsigned> templates;
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.name);
        const std::unique_ptr<QWidget> window = w.make();
        CheckWindow(*window, templates);
    }
    // Guards against an empty success: with no templates found, the loop below would check nothing
    // and pass.
    ASSERT_GE(templates.size(), 10u) << "the dialogs were not found";
    // Maps a page to the template that claimed it first.
    std::map<QString, unsigned> pageOwner;
    for (unsigned templateId : templates) {
        const Topic t = TopicOf(Help::kDialogBase + templateId);
        EXPECT_TRUE(t.anchored) << "template " << templateId << " opens " << S(t.page)
                                << " without its topic";
        // The index and the general dialogs page do not count as a page of the template's own,
        // even if they hold the anchor.
        EXPECT_NE(t.page, QStringLiteral("index.html")) << templateId;
        EXPECT_NE(t.page, QStringLiteral("dialogs.html")) << templateId;
        // emplace leaves an existing entry alone, so on a clash "it" points at the earlier owner
        // and the message can name both templates.
        const auto [it, fresh] = pageOwner.emplace(t.page, templateId);
        EXPECT_TRUE(fresh) << "templates " << it->second << " and " << templateId << " share "
                           << S(t.page);
    }
}

TEST_F(HelpPagesTest, TheListWindowAndEachKindOpenTheirTopics) {
    const struct {
        uint32_t context;
        const char* page;
    } cases[] = {
        {Help::kMainTopic, "mainwindow.html"},
        {Help::kDateNodeTopic, "listwindow.html"},
        {Help::kItemTopicBase + 0, "todoitem.html"},
        {Help::kItemTopicBase + 1, "appointment.html"},
        {Help::kItemTopicBase + 2, "application.html"},
        {Help::kItemTopicBase + 3, "reminder.html"},
    };
    for (const auto& c : cases) {
        const Topic t = TopicOf(c.context);
        EXPECT_EQ(S(t.page), c.page) << c.context;
        EXPECT_TRUE(t.anchored) << c.context;
    }
    // The help filter's resources 2, 3 and 6 show the main topic.
    EXPECT_EQ(Help::Filter(Help::kDialogBase + 3, false).context, Help::kMainTopic);
}

TEST_F(HelpPagesTest, EveryLinkOfThePagesLeadsToAPageAndAnchorThatExist) {
    // Capture 1 is the page, capture 3 the anchor without its "#": href="prefpager.html#h20092"
    // gives "prefpager.html" and "h20092". Web addresses and links that consist of an anchor alone
    // do not match and are not followed.
    static const QRegularExpression link(
        QStringLiteral("href=\"([a-z0-9-]+\\.html)(#([A-Za-z0-9]+))?\""));
    QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files);
    int links = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const auto match = m.next();
            // Opened anew for each link, because readAll leaves the file at its end.
            QFile target(QStringLiteral(":/help/") + match.captured(1));
            ASSERT_TRUE(target.open(QIODevice::ReadOnly))
                << S(it.fileName()) << " links to " << S(match.captured(1));
            // A link without an anchor needs no more than the page.
            if (!match.captured(3).isEmpty())
                EXPECT_TRUE(target.readAll().contains(
                    QStringLiteral("id=\"%1\"").arg(match.captured(3)).toUtf8()))
                    << S(it.fileName()) << " links to " << S(match.captured(0));
            ++links;
        }
    }
    // If the pages were not found or their links were written in another form, nothing would
    // match; the count makes that a failure.
    EXPECT_GT(links, 20);
}

} // namespace
