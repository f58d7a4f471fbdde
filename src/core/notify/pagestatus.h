#pragma once

#include "notify/pagecaller.h"

#include <QString>

#include <cstdint>

class CAlphaPage;
class CToDoApp;

// What the page status logic needs of its window.
class CPageStatusView {
public:
    virtual ~CPageStatusView() = default;
    // Fields 2202 "Service:", 2203 "Pager ID:", 2204 "Message:", 2205 "Status:".
    virtual void SetField(int id, const QString& text) = 0;
    // The Cancel button (2).
    virtual void SetCancelButton(const QString& text, bool enabled) = 0;
    virtual void EnableCancelButton() = 0;
    // Centres the window over the main window and shows it; hides it.
    virtual void ShowCentered() = 0;
    virtual void Hide() = 0;
    // Runs BeginCall() from the event loop, once the window is on screen.
    virtual void PostBeginCall() = 0;
    // The one-second timer that calls OnTimer().
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
};

// A message as it is handed to the pager: cut to `maxSize` characters (no limit for 0 or
// less).
QString CutPageMessage(const QString& text, int maxSize);

// The seconds after which a call of `pages` pages is given up: 10 for each and 50 more.
int PageCallTimeout(int pages);

// Hands the pager the modem settings of the preferences (port and device, its settings text, modem
// initialisation, dial prefix, access number, the default pager id) and the protocol's timers
// of kalvory3.ini, with the more-messages property as given and hang-up after the last message.
void SetPagerProperties(CAlphaPage& pager, CToDoApp& app, bool moreMessages);

// The page status window's rules: it starts a call for the application's page queue, hands the
// pager one message after the other, follows its status reports, aborts it after its time-out,
// and closes (from its timer only), emptying the queue after a cancel or an accepted message.
class CPageStatus : public CPageCaller {
public:
    enum : int {
        IDC_SERVICE = 2202,
        IDC_PAGER_ID = 2203,
        IDC_MESSAGE = 2204,
        IDC_STATUS = 2205,
    };

    CPageStatus(CAlphaPage& pager, CPageStatusView& view);
    ~CPageStatus() override;

    // Starting a call: clears the fields, sets m_bPaging, shows the window, posts BeginCall.
    void StartCall() override;
    // Beginning the call: hands the pager its settings and the first message, starts it and
    // the timer.
    void BeginCall();
    // The one-second timer.
    void OnTimer();
    // The Cancel button, and the window's OK and Cancel commands.
    void OnCancel();

    int Seconds() const { return m_seconds; }
    int Timeout() const { return m_timeout; }
    int PagesLeft() const { return m_pagesLeft; }
    bool TimerRunning() const { return m_timer != 0; }
    bool CancelRequested() const { return m_cancelRequested; }
    bool Accepted() const { return m_accepted; }
    int16_t ErrorCode() const { return m_errorCode; }

    // The settings text of a rate: "1200,E,7,1" for the rates the preferences offer, ",E,7,1"
    // for any other.
    static QString PortSettings(int baudRate);

private:
    bool SupplyNextMessage();
    void OnStatus(int16_t code, const QString& text);
    void Close();
    // Runs `step` against the pager; an exception cancels the call.
    template <typename Step> bool Guarded(Step step);
    // Empties the page queue after a cancel or an accepted message; the pages from string
    // `handed` on were never handed over and are logged.
    void ReleaseQueue(qsizetype handed);

    CAlphaPage& m_pager;
    CPageStatusView& m_view;
    int m_timer = 0;
    int16_t m_errorCode = 0;
    QString m_errorText;
    int m_seconds = 0;
    bool m_cancelRequested = false;
    bool m_accepted = false;
    int m_pagesLeft = 0;
    int m_timeout = 0;
    int m_maxLength = 0;
    qsizetype m_queuePosition = 0;
};
