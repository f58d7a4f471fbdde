/*
 * Runs a paging call for the application's page queue, whose strings come in pairs: a message,
 * then its pager id. StartCall resets the state and posts BeginCall, which sends the settings,
 * supplies the first page and starts the pager and the timer. After that the pager asks for
 * further pages and reports its status through two callbacks, while OnTimer alone ends the call
 * through Close. Cancels, unusable pages and exceptions meet in OnCancel, which sets a flag and
 * the second count and leaves the closing to the timer.
 */
#include "notify/pagestatus.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "notify/alphapage.h"
#include "notify/pagerstatus.h"
#include "resources/stringtable.h"

#include <exception>

namespace {

constexpr unsigned IDS_PAGER_ERROR = 35120; // "Kalvory Pager Error!\n(%1) %2"
constexpr unsigned IDS_CANCEL_PAGE = 35650; // "Cancel Page"
constexpr unsigned IDS_CANCELING = 35651;   // "Canceling..."
constexpr int kTimerId = 1;
// The seconds a cancel sets: the call closes at the next tick unless the pager still runs.
constexpr int kCancelSeconds = 58;
// The seconds after which an idle pager's window closes.
constexpr int kCloseAfter = 5;

// The instance is dereferenced unchecked, so it must exist for the length of a call; the
// destructor tests it first.
CToDoApp& App() {
    return *CToDoApp::Instance();
}

} // namespace

QString CutPageMessage(const QString& text, int maxSize) {
    return maxSize > 0 && text.size() > maxSize ? text.left(maxSize) : text;
}

// One page gives 60 seconds, three give 80.
int PageCallTimeout(int pages) {
    return 10 * pages + 50;
}

void SetPagerProperties(CAlphaPage& pager, CToDoApp& app, bool moreMessages) {
    const CPreferences& prefs = app.Preferences();
    pager.SetProperty(CAlphaPage::DISPID_PORT, prefs.ComPort);
    pager.SetProperty(CAlphaPage::DISPID_DEVICE, prefs.SerialDevice());
    pager.SetProperty(CAlphaPage::DISPID_PORT_SETTINGS, CPageStatus::PortSettings(prefs.BaudRate));
    pager.SetProperty(CAlphaPage::DISPID_MODEM_INIT, prefs.ModemInit);
    pager.SetProperty(CAlphaPage::DISPID_ACCESS_NUMBER, prefs.AccessNumber);
    pager.SetProperty(CAlphaPage::DISPID_PAGER_ID, prefs.PagerNumber);
    pager.SetProperty(CAlphaPage::DISPID_MORE_MESSAGES, moreMessages);
    pager.SetProperty(CAlphaPage::DISPID_HANG_UP, true);
    pager.SetProperty(CAlphaPage::DISPID_DIAL_PREFIX, prefs.DialPrefix);
    pager.SetTimings(CPagerTimings::Load(app.Settings()));
}

QString CPageStatus::PortSettings(int baudRate) {
    const bool offered =
        baudRate == 300 || baudRate == 1200 || baudRate == 2400 || baudRate == 9600;
    return (offered ? QString::number(baudRate) : QString()) + QStringLiteral(",E,7,1");
}

CPageStatus::CPageStatus(CAlphaPage& pager, CPageStatusView& view) : m_pager(pager), m_view(view) {
    // Both handlers capture this, so they must not outlive the object; the destructor takes them
    // off the pager again.
    m_pager.ReadyForMessage = [this](const QString&, const QString&) {
        return SupplyNextMessage();
    };
    m_pager.StatusChange = [this](int16_t code, const QString& text) { OnStatus(code, text); };
}

CPageStatus::~CPageStatus() {
    m_pager.ReadyForMessage = nullptr;
    m_pager.StatusChange = nullptr;
    // After Close the stored position belongs to a queue already emptied, so with m_bPaging off,
    // whatever was queued since counts from 0 as not sent.
    if (CToDoApp::Instance() && (m_cancelRequested || m_accepted))
        ReleaseQueue(App().m_bPaging ? m_queuePosition : 0);
}

// An exception becomes a cancel here, and the caller gets the same false as from a step that
// failed by itself.
template <typename Step> bool CPageStatus::Guarded(Step step) {
    try {
        return step();
    } catch (const std::exception&) {
        WriteLog("Exception thrown by pager handler\n");
    } catch (...) {
        WriteLog("Exception thrown by pager handler\n");
    }
    OnCancel();
    return false;
}

void CPageStatus::StartCall() {
    m_timer = 0;
    m_errorCode = 0;
    m_errorText.clear();
    m_seconds = 0;
    m_cancelRequested = false;
    m_accepted = false;
    m_pagesLeft = 0;
    m_timeout = 0;
    // The button as it is at the first call, also after a cancelled one.
    m_view.SetCancelButton(LoadString(IDS_CANCEL_PAGE), false);
    App().m_bPaging = true;
    m_view.ShowCentered();
    m_view.PostBeginCall();
}

void CPageStatus::BeginCall() {
    CToDoApp& app = App();
    // Two strings make a page, so five give 2 pages. Pages queued after this point are not counted
    // and not supplied in this call.
    m_pagesLeft = int(app.m_PageQueue.size() / 2);
    m_timeout = PageCallTimeout(m_pagesLeft);
    m_queuePosition = 0;
    // The cancel starts the timer with the count at 58; the next tick makes it 59, above
    // kCloseAfter, and closes the window if the pager is idle.
    if (app.m_PageQueue.isEmpty()) {
        OnCancel();
        return;
    }
    const CPreferences& prefs = app.Preferences();
    m_maxLength = prefs.MaxMsgSize;
    m_view.SetField(IDC_SERVICE, prefs.AccessNumber);
    m_view.SetField(IDC_PAGER_ID, prefs.PagerNumber);
    Guarded([&] {
        // The settings go first: they include the default pager id, which would otherwise
        // overwrite the id that SupplyNextMessage takes from the page.
        SetPagerProperties(m_pager, app, m_pagesLeft > 1);
        if (!SupplyNextMessage()) {
            // Nothing to send (a queue of one string): the call ends as cancelled.
            if (!m_cancelRequested)
                OnCancel();
            return false;
        }
        m_pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 1);
        m_timer = kTimerId;
        m_view.StartTimer();
        return true;
    });
}

// With two pages queued, the first call leaves m_pagesLeft at 1 and the position at 2 and
// announces more messages; the second leaves 0 and 4 and announces none; a third returns false
// without reading the queue.
bool CPageStatus::SupplyNextMessage() {
    if (m_pagesLeft == 0) {
        m_pager.SetProperty(CAlphaPage::DISPID_MORE_MESSAGES, false);
        return false;
    }
    const QStringList& queue = App().m_PageQueue;
    --m_pagesLeft;
    const QString message = CutPageMessage(queue.value(m_queuePosition++), m_maxLength);
    WriteLog("Page Message: %s\n", LogText(message).constData());
    // An empty message, or one with no id string after it, cancels the whole call. The position is
    // then odd: the message was read, its id was not.
    if (message.isEmpty() || m_queuePosition >= queue.size()) {
        OnCancel();
        return false;
    }
    return Guarded([&] {
        const QString pagerId = queue.at(m_queuePosition++);
        if (!pagerId.isEmpty()) {
            m_view.SetField(IDC_PAGER_ID, pagerId);
            WriteLog("Pager ID: %s\n", LogText(pagerId).constData());
            m_pager.SetProperty(CAlphaPage::DISPID_PAGER_ID, pagerId);
        }
        m_view.SetField(IDC_MESSAGE, message);
        m_pager.SetProperty(CAlphaPage::DISPID_MESSAGE, message);
        m_pager.SetProperty(CAlphaPage::DISPID_MORE_MESSAGES, m_pagesLeft > 0);
        return true;
    });
}

void CPageStatus::OnStatus(int16_t code, const QString& text) {
    m_view.SetField(IDC_STATUS, text);
    // An error is kept for Close to log only while the timer runs and no cancel is pending;
    // otherwise a negative code is not recorded as the call's error.
    if (code < 0 && !m_cancelRequested && m_timer != 0) {
        WriteLog("Page error: %d - %s\n", int(code), qUtf8Printable(text));
        m_errorCode = code;
        m_errorText = text;
        if (code == PAGER_SERVICE_ENDED)
            m_pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 2);
        m_view.EnableCancelButton();
    } else if (code == PAGER_CALLING) {
        m_view.EnableCancelButton();
    } else if (code == PAGER_ACCEPTED) {
        WriteLog("Page Message Accepted\n");
        m_accepted = true;
    } else {
        WriteLog("Page status: %d - %s\n", int(code), qUtf8Printable(text));
        if (code < 0)
            m_view.EnableCancelButton();
    }
}

void CPageStatus::OnTimer() {
    ++m_seconds;
    // A call that is over by second 2 stays on screen until the count reaches 6. One still in
    // state 1 past its time-out is told to abort, and a later tick closes the window once the
    // state has changed.
    if (m_pager.Property(CAlphaPage::DISPID_CALL_STATE).toInt() != 1 && m_seconds > kCloseAfter) {
        Close();
    } else if (m_seconds > m_timeout) {
        WriteLog("Page Timeout! Aborting.\n");
        m_pager.SetProperty(CAlphaPage::DISPID_CALL_STATE, 2);
    }
}

void CPageStatus::OnCancel() {
    m_view.SetCancelButton(LoadString(IDS_CANCELING), false);
    m_cancelRequested = true;
    // The pager itself is not stopped here. If it stays in state 1, OnTimer aborts it when the
    // count passes the time-out: for one page that is 60, so at the third tick, with the count at
    // 61.
    m_seconds = kCancelSeconds;
    // Only the timer closes the window: a call cancelled before it ran starts it now.
    if (m_timer == 0) {
        m_timer = kTimerId;
        m_view.StartTimer();
    }
}

void CPageStatus::Close() {
    m_view.StopTimer();
    m_timer = 0;
    if (m_errorCode != 0) {
        // Both values go into one arg call, so a %1 inside the pager's error text is not taken for
        // a placeholder.
        const QString text =
            LoadString(IDS_PAGER_ERROR).arg(QString::number(m_errorCode), m_errorText);
        WriteLog("%s\n", qUtf8Printable(text));
    }
    m_view.Hide();
    // Without a cancel or an accepted page the queue is left as it is, and the next BeginCall
    // starts again from its first string.
    if (m_cancelRequested || m_accepted)
        ReleaseQueue(m_queuePosition);
    App().m_bPaging = false;
}

void CPageStatus::ReleaseQueue(qsizetype handed) {
    QStringList& queue = App().m_PageQueue;
    // Clearing the lowest bit steps back to the start of a half-read page: with six strings and
    // handed at 3, the loop starts at 2 and logs the messages at 2 and 4.
    for (qsizetype i = handed & ~qsizetype(1); i + 1 < queue.size(); i += 2)
        WriteLog("Page not sent: %s\n", LogText(queue.at(i)).constData());
    queue.clear();
}
