#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class CReminderDlg;
struct CMissedItem;

// The desktop notification beside each reminder window, through the desktop's notification
// service on the session bus. The notification carries the item's kind, description, time and
// kind icon, and the actions "Remind again" (with the window's proposed number), "Mark done"
// (where the window allows it) and the default action that brings the window forward.
// Answering an action answers the window as its OK would; closing the window withdraws the
// notification; a notification the person closes changes nothing. Without a service, or with a
// service that offers no actions, nothing is shown and the window alone works. Every call is
// asynchronous: a service that answers late, with errors or with actions it was never offered
// is ignored.
class CDesktopNotifier : public QObject {
    Q_OBJECT
public:
    // The one notifier of the program, created on first use and owned by the application.
    static CDesktopNotifier& Instance();

    // The action keys sent with a notification.
    static QString RemindAgainAction();
    static QString MarkDoneAction();
    static QString DefaultAction();

    // Raises the notification of `window` unless notifications are switched off.
    void Show(CReminderDlg* window);
    // Withdraws the notification of `window`, also one that is still on its way.
    void Withdraw(CReminderDlg* window);
    // The same when the notifier exists (it is never created for this).
    static void WithdrawIfShown(CReminderDlg* window);

    // The one notification of what passed while the program was not running: the count, the
    // first items, and the default action that opens the window of them all. With notifications
    // switched off, without a service, or with one that offers no actions or refuses, the window
    // opens instead, right after the first drawing of the lists just opened.
    void ShowMissed(const std::vector<CMissedItem>& items);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    explicit CDesktopNotifier(QObject* parent);

    struct Entry {
        QPointer<CReminderDlg> window;
        quint64 token = 0;      // this notification among all of the program's
        uint id = 0;            // 0 while the service has not answered yet
        bool withdrawn = false; // the window closed before the answer came
    };

    void SendNotify(const Entry& entry, const QStringList& capabilities);
    void CloseNotification(uint id);
    Entry* Find(uint id);
    Entry* FindToken(quint64 token);
    void Forget(quint64 token);

    // A notification of missed items: its id once the service answered, and its items.
    struct Missed {
        uint id = 0;
        std::vector<CMissedItem> items;
    };
    void SendMissed(std::vector<CMissedItem> items, const QStringList& capabilities);
    // Answers whether `id` was a notification of missed items (an action of it is used up).
    bool AnswerMissed(uint id, const QString& action);

    QList<Entry> m_entries;
    std::vector<Missed> m_missed;
    quint64 m_lastToken = 0;
};
