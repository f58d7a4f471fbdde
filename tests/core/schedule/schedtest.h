#pragma once

// Shared by the scheduler's tests: a user interface with reminder windows and scripted dialogs,
// a recording list window, a fake program launcher and page caller, and a fixture that opens
// lists for the scheduler and drives the one-second timer over the settable clock.

#include "app/todoapp.h"
#include "document/listfont.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "model/todoitem.h"
#include "notify/pagecaller.h"
#include "schedule/misseditems.h"
#include "schedule/programlauncher.h"
#include "schedule/tickdriver.h"
#include "testenv.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace schedtest {

inline CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}
inline CTimeStamp At(int y, int m, int d, int h, int mi) {
    return CTimeStamp(y, m, d, h, mi, 0);
}
inline CTimeInterval Hm(int h, int mi) {
    return CTimeInterval(0, h, mi, 0);
}
inline CTimeInterval Days(int n) {
    return CTimeInterval(n, 0, 0, 0);
}

class FakeReminderWindow : public CReminderWindow {
public:
    explicit FakeReminderWindow(int& destroyed) : m_destroyed(destroyed) {}
    void DestroyWindow() override {
        ++m_destroyed;
        delete this;
    }

private:
    int& m_destroyed;
};

// Reminder windows that open, dialogs that answer from a script, and a record of the rest.
class SchedulerUI : public CRecordingUserInterface {
public:
    CReminderWindow* OpenReminderWindow(CToDoItem& item, CToDoDoc* list) override {
        opened.push_back(&item);
        openedLists.push_back(list);
        return new FakeReminderWindow(destroyed);
    }
    void Beep() override { ++beeps; }
    void ShowMissedItems(const std::vector<CMissedItem>& items) override {
        missed.push_back(items);
    }
    void UpdateTrayState(bool pending) override { trayStates.push_back(pending); }
    bool IsBusy() override { return busy; }
    void SetWaitCursor(bool on) override { waitCursor.push_back(on); }
    void OpenWaitWindow(const QString& text, unsigned icon) override {
        waitWindows.push_back({text, icon});
    }
    void CloseWaitWindow() override { ++waitWindowsClosed; }
    // The person may act while a process is waited for (the windows keep running).
    bool WaitForProcess(QProcess& process, int timeoutMs) override {
        ++processWaits;
        if (duringProcessWait)
            duringProcessWait();
        return CRecordingUserInterface::WaitForProcess(process, timeoutMs);
    }

    // The editor: the script edits the item and answers OK (true) or Cancel.
    bool EditItem(CToDoItem& item, CToDoDoc& list, bool& dateChanged) override {
        edited.push_back(&item);
        dateChanged = false;
        return editor ? editor(item, list, dateChanged) : false;
    }
    bool RunPurgeDialog(CToDoDoc& list, int& days) override {
        purgeDialogDays.push_back(days);
        if (onPurgeDialog)
            onPurgeDialog(list);
        if (purgeAnswers.empty())
            return false;
        const int answer = purgeAnswers.front();
        purgeAnswers.pop_front();
        if (answer <= 0)
            return false;
        days = answer;
        return true;
    }
    bool RunCalendarDialog(CToDoDoc&, CTimeStamp& day) override {
        calendarStarts.push_back(day);
        if (!calendarChoice)
            return false;
        day = *calendarChoice;
        return true;
    }
    bool RunFontDialog(CListFont& font) override {
        ++fontDialogs;
        if (!fontChoice)
            return false;
        font = *fontChoice;
        return true;
    }
    bool IsMainWindowMinimized() override { return minimized; }
    void RestoreMainWindow() override { ++restored; }

    // Messages whose text is `text`.
    int CountMessages(const QString& text) const {
        int n = 0;
        for (const Message& m : messages)
            n += m.text == text;
        return n;
    }

    std::vector<CToDoItem*> opened;
    std::vector<CToDoDoc*> openedLists;
    int destroyed = 0;
    int beeps = 0;
    std::vector<std::vector<CMissedItem>> missed; // each set shown

    std::vector<bool> trayStates;
    bool busy = false;
    std::vector<bool> waitCursor;
    std::vector<std::pair<QString, unsigned>> waitWindows;
    int waitWindowsClosed = 0;
    int processWaits = 0;
    std::function<void()> duringProcessWait;
    std::function<bool(CToDoItem&, CToDoDoc&, bool&)> editor;
    std::vector<CToDoItem*> edited;
    std::deque<int> purgeAnswers; // the days chosen; 0 or less: Cancel
    std::vector<int> purgeDialogDays;
    std::function<void(CToDoDoc&)> onPurgeDialog;
    std::optional<CTimeStamp> calendarChoice;
    std::vector<CTimeStamp> calendarStarts;
    std::optional<CListFont> fontChoice;
    int fontDialogs = 0;
    bool minimized = false;
    int restored = 0;
};

class RecordingView : public CListView {
public:
    int FillTree(CToDoDoc& list, CTimeStamp, CTimeStamp, CTimeStamp, CToDoItem* item) override {
        ++fills;
        selected = item;
        return static_cast<int>(list.GetViewList().entries.size());
    }
    bool SetTreeFont(const CListFont* font) override {
        fonts.push_back(font ? *font : CListFont());
        return font != nullptr;
    }
    void PostSave() override { ++saves; }
    void PostExpandAll() override { ++expands; }
    int fills = 0, saves = 0, expands = 0;
    CToDoItem* selected = nullptr;
    std::vector<CListFont> fonts;
};

class FakeLauncher : public CProgramLauncher {
public:
    int Launch(const QString& commandLine) override {
        launched.push_back(commandLine);
        return result;
    }
    int result = kStarted;
    QStringList launched;
};

// Starting a call marks paging as running, as the page status window does.
class FakePageCaller : public CPageCaller {
public:
    void StartCall() override {
        ++calls;
        queueAtStart.push_back(TheApp().m_PageQueue);
        TheApp().m_bPaging = true;
    }
    int calls = 0;
    std::vector<QStringList> queueAtStart;
};

// Today is Friday, 18 December 2026, 10:00 (Berlin) unless a test moves the clock. The regional
// settings are a 24-hour clock with leading zeros; the preferences start at their defaults with
// no default reminders; the log goes to a file of this test.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::WriteSettings(QByteArrayLiteral("[intl]\r\niTime=1\r\niTLZero=1\r\nsTime=:\r\n"));
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        CToDoApp& app = TestEnv::App();
        app.SetUserInterface(&ui);
        app.m_pProgramLauncher = &launcher;
        app.m_pPageCaller = &pager;
        app.m_PageQueue.clear();
        app.m_bPaging = false;
        app.m_bInTick = false;
        app.m_bItemsPending = false;
        app.m_nReminderWindows = 0;
        logPath = TestEnv::TempDir() + QStringLiteral("/scheduler.log");
        ASSERT_TRUE(app.Log().Open(logPath, false));
    }
    void TearDown() override {
        lists.clear(); // destroyed lists leave the open lists
        CToDoApp& app = TestEnv::App();
        app.Log().Close();
        app.SetUserInterface(&TestEnv::UI());
        app.m_pProgramLauncher = nullptr;
        app.m_pPageCaller = nullptr;
        app.m_PageQueue.clear();
        app.m_bPaging = false;
        app.m_nReminderWindows = 0;
        EXPECT_TRUE(app.OpenLists().empty());
        TestEnv::WriteSettings(QByteArray());
    }

    static CPreferences& Prefs() { return TestEnv::App().Preferences(); }
    static CToDoApp& App() { return TestEnv::App(); }

    // A list open for the scheduler, with a recording window.
    CToDoDoc& OpenList() {
        auto list = std::make_unique<CToDoDoc>();
        auto view = std::make_unique<RecordingView>();
        list->AttachView(view.get());
        App().AddOpenList(list.get());
        views.push_back(std::move(view));
        lists.push_back(std::move(list));
        return *lists.back();
    }
    RecordingView& ViewOf(const CToDoDoc& list) {
        return *static_cast<RecordingView*>(list.GetView());
    }

    // The items of the list, placeholders left out.
    static std::vector<CToDoItem*> Items(const CToDoDoc& list) {
        std::vector<CToDoItem*> out;
        for (int i = 0; i < list.GetCount(); ++i)
            if (!list.GetItem(i)->IsPseudo())
                out.push_back(list.GetItem(i));
        return out;
    }
    static CToDoItem* Find(const CToDoDoc& list, const QString& description) {
        for (CToDoItem* item : Items(list))
            if (item->m_szDescription == description)
                return item;
        return nullptr;
    }

    static std::unique_ptr<CToDoItem> Item(uint16_t kind, CTimeStamp day, CTimeInterval time,
                                           const char* text) {
        auto item = std::make_unique<CToDoItem>();
        item->m_wType = kind;
        item->m_DueDate = day;
        item->m_DueTime = time;
        item->m_szDescription = QString::fromUtf8(text);
        item->m_CreationDateTime = CTimeStamp(1700000000 + ++s_serial); // an identity of its own
        return item;
    }
    // An item with its reminder `lead` minutes (timed kinds) or days before it.
    static std::unique_ptr<CToDoItem> Reminded(uint16_t kind, CTimeStamp day, CTimeInterval time,
                                               unsigned lead, const char* text) {
        auto item = Item(kind, day, time, text);
        item->SetReminder(1, lead);
        return item;
    }
    static CToDoItem* Add(CToDoDoc& list, std::unique_ptr<CToDoItem> item) {
        CToDoItem* added = item.get();
        list.AddItem(std::move(item), false);
        return added;
    }

    // Steps the clock a minute at a time up to `target` (inclusive), feeding the timer at each
    // whole minute. The first call also gives the timer its first tick at the present moment.
    void RunUntil(CTimeStamp target) {
        if (!started) {
            started = true;
            driver.OnTimer(CTickDriver::kTimerId);
        }
        CTimeStamp now = CTimeStamp::Now();
        while (now < target) {
            now = now + CTimeInterval(60);
            CClock::SetFixed(now.GetTime());
            driver.OnTimer(CTickDriver::kTimerId);
        }
    }
    void StartClockAt(CTimeStamp moment) {
        CClock::SetFixed(moment.GetTime());
        started = true;
        driver.OnTimer(CTickDriver::kTimerId);
    }

    QStringList LogLines() const { return TestEnv::LogLines(logPath); }
    int CountLog(const QString& line) const { return int(LogLines().count(line)); }
    static QString Line(const char* format, const CToDoItem& item) {
        return QString::fromUtf8(format)
            .arg(item.m_CreationDateTime.GetTime())
            .arg(item.m_szDescription);
    }

    SchedulerUI ui;
    FakeLauncher launcher;
    FakePageCaller pager;
    CTickDriver driver;
    bool started = false;
    QString logPath;
    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::unique_ptr<CToDoDoc>> lists;

    static inline int s_serial = 0;
};

} // namespace schedtest
