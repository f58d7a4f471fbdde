/*
 * Mirrors reminder windows and lists of missed items as notifications of the desktop's service on
 * the session bus. Both kinds go out in two asynchronous steps: GetCapabilities first, then Notify
 * if the service lists "actions". A reminder has its entry in m_entries before the first call and
 * is followed by a token until the service has given an id; missed items enter m_missed only with
 * their id. The service's signals come back with that id and are matched against the two lists.
 * When a step fails, a reminder's entry is dropped, since its window exists anyway, while missed
 * items open their window instead.
 */
#include "schedule/desktopnotifier.h"

#include "schedule/misseditems.h"
#include "schedule/misseditemsdlg.h"

#include "app/todoapp.h"
#include "model/todoitem.h"
#include "resources/artwork.h"
#include "resources/stringtable.h"
#include "schedule/reminderanswer.h"
#include "schedule/reminderdlg.h"
#include "view/todoview.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>

#include <algorithm>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

constexpr unsigned IDS_APP_NAME = 2;                // "Kalvory"
constexpr unsigned IDS_NOTIFY_REMIND_AGAIN = 35700; // "Remind again in %1 %2"
constexpr unsigned IDS_NOTIFY_MARK_DONE = 35701;    // "Mark done"
constexpr unsigned IDS_NOTIFY_OPEN = 35702;         // "Open"
// How many items the notification of missed items names; the window lists them all.
constexpr size_t kMissedInNotification = 5;

// The image of a notification as the service reads it: (iiibiiay).
struct NotificationImage {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, padding included, so it is taken from the picture and not
    // computed from the width.
    int rowStride = 0;
    bool hasAlpha = true;
    // Eight bits and four channels with alpha describe Format_RGBA8888, the one format ImageOf
    // produces; the defaults and that conversion must change together.
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

} // namespace

// Stands between two unnamed namespaces because the macro has to be used at global scope.
// QVariant::fromValue needs it to carry the image in the hints.
Q_DECLARE_METATYPE(NotificationImage)

namespace {

// The order and types written here make up the structure's signature: three ints, a bool, two ints
// and a byte array. Reordering a field changes what the service reads.
QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

// Images are only sent here, but qDBusRegisterMetaType requires the reading operator too. It takes
// the fields in the order in which they are written.
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

NotificationImage ImageOf(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage image;
    image.width = rgba.width();
    image.height = rgba.height();
    image.rowStride = int(rgba.bytesPerLine());
    // The bytes are copied, as the converted picture ends with this function. A picture of 48 by
    // 48 pixels has rows of 192 bytes and 9216 bytes in all.
    image.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return image;
}

bool NotificationsWanted() {
    CToDoApp* app = CToDoApp::Instance();
    // Without an application object there is no preference to ask, and notifications count as
    // wanted.
    return !app || app->Preferences().DesktopNotifications != 0;
}

QDBusConnection Bus() {
    return QDBusConnection::sessionBus();
}

} // namespace

namespace {
// Becomes null by itself when the application deletes the notifier, so a window that closes after
// that finds no notifier instead of a dangling pointer.
QPointer<CDesktopNotifier> g_notifier;
} // namespace

CDesktopNotifier& CDesktopNotifier::Instance() {
    if (!g_notifier)
        g_notifier = new CDesktopNotifier(QCoreApplication::instance());
    return *g_notifier;
}

void CDesktopNotifier::WithdrawIfShown(CReminderDlg* window) {
    if (g_notifier)
        g_notifier->Withdraw(window);
}

CDesktopNotifier::CDesktopNotifier(QObject* parent) : QObject(parent) {
    // Registered before anything is sent, because QtDBus can marshal the image in the hints only
    // once it knows the type.
    qDBusRegisterMetaType<NotificationImage>();
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return;
    // The slots are connected by their text form, so the parameter types in SLOT must stay in step
    // with the declarations in the header.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnNotificationClosed(uint, uint)));
}

QString CDesktopNotifier::RemindAgainAction() {
    return QStringLiteral("remind-again");
}
QString CDesktopNotifier::MarkDoneAction() {
    return QStringLiteral("mark-done");
}
// The notification standard reserves this key for activating the notification itself; the other
// keys are this program's own.
QString CDesktopNotifier::DefaultAction() {
    return QStringLiteral("default");
}

void CDesktopNotifier::Show(CReminderDlg* window) {
    if (!window || !window->Item() || !NotificationsWanted() || !Bus().isConnected())
        return;
    // The entry is added before the first call, so that Withdraw can mark it while the service has
    // yet to answer. The token names it until then, as every unanswered entry has the id 0.
    const quint64 token = ++m_lastToken;
    m_entries.append(Entry{window, token, 0, false});
    // What the service offers decides whether there is a notification at all.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                      QStringLiteral("GetCapabilities"));
    auto* call = new QDBusPendingCallWatcher(Bus().asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, token] {
        call->deleteLater();
        QDBusPendingReply<QStringList> reply = *call;
        // Looked up anew by token: other entries may have come or gone since the call, which can
        // move the list's elements.
        Entry* entry = FindToken(token);
        if (!entry)
            return;
        const bool actions = !reply.isError() && reply.value().contains(QStringLiteral("actions"));
        // The window may have closed while the service was asked; its QPointer is then null, or
        // the entry is marked as withdrawn, and nothing is sent.
        if (actions && !entry->withdrawn && entry->window && entry->window->Item())
            SendNotify(*entry, reply.value());
        else
            Forget(token);
    });
}

// The caller has checked that the window and its item exist. `entry` lies in m_entries, so the
// answer below works with a copy of the token and not with this reference.
void CDesktopNotifier::SendNotify(const Entry& entry, const QStringList& capabilities) {
    const CToDoItem& item = *entry.window->Item();
    const CReminderOffer offer = OfferReminderAgain(item);
    const QString summary = LoadString(offer.kindLabelId) + u' ' + item.m_szDescription;
    // A service that reads markup needs the text escaped, so "<" becomes "&lt;"; one that does not
    // would show the escape literally.
    const QString body = capabilities.contains(QStringLiteral("body-markup"))
                             ? offer.whenText.toHtmlEscaped()
                             : offer.whenText;
    // A flat list of pairs, each a key followed by its label: four strings here, six when marking
    // done is allowed. An odd count would shift keys and labels.
    QStringList actions{DefaultAction(), LoadString(IDS_NOTIFY_OPEN), RemindAgainAction(),
                        LoadString(IDS_NOTIFY_REMIND_AGAIN)
                            .arg(QString::number(offer.proposed), LoadString(offer.unitId))};
    if (offer.markDoneAllowed)
        actions << MarkDoneAction() << LoadString(IDS_NOTIFY_MARK_DONE);
    QVariantMap hints;
    hints.insert(QStringLiteral("image-data"),
                 QVariant::fromValue(ImageOf(Artwork::KindIcon(int(offer.iconId), 48))));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kalvory"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-kalvory.reminder"));

    // The arguments must have exactly the types Notify expects, hence uint(0) and int(0). The
    // first zero asks for a new notification instead of replacing an older one.
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // No timeout: the notification stays as long as its window.
    notify << LoadString(IDS_APP_NAME) << uint(0) << QStringLiteral("kalvory") << summary << body
           << actions << hints << int(0);
    auto* call = new QDBusPendingCallWatcher(Bus().asyncCall(notify), this);
    const quint64 token = entry.token;
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, token] {
        call->deleteLater();
        QDBusPendingReply<uint> reply = *call;
        // An error is treated as the id 0, which the service does not give to a notification.
        const uint id = reply.isError() ? 0 : reply.value();
        Entry* answered = FindToken(token);
        if (answered && id != 0 && !answered->withdrawn && answered->window) {
            // From here on the service's signals find this entry, and Withdraw can close the
            // notification directly.
            answered->id = id;
            return;
        }
        // The window closed on the way, or the service refused.
        if (id != 0)
            CloseNotification(id);
        Forget(token);
    });
}

void CDesktopNotifier::ShowMissed(const std::vector<CMissedItem>& items) {
    if (items.empty())
        return;
    if (!NotificationsWanted() || !Bus().isConnected()) {
        // The windows of the lists just opened are drawn first.
        CToDoView::AfterFirstDrawing(this, [items] { CMissedItemsDlg::Open(items); });
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                      QStringLiteral("GetCapabilities"));
    auto* call = new QDBusPendingCallWatcher(Bus().asyncCall(ask), this);
    // The items are captured by value, since the caller's vector may be gone when the service
    // answers.
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call, items] {
        call->deleteLater();
        QDBusPendingReply<QStringList> reply = *call;
        if (!reply.isError() && reply.value().contains(QStringLiteral("actions")))
            SendMissed(items, reply.value());
        else
            CMissedItemsDlg::Open(items);
    });
}

void CDesktopNotifier::SendMissed(std::vector<CMissedItem> items,
                                  const QStringList& capabilities) {
    QStringList lines;
    // Seven items give five lines and an ellipsis; exactly five give five lines and none.
    for (size_t i = 0; i < items.size() && i < kMissedInNotification; ++i)
        lines << MissedItemTime(items[i]) + u' ' + items[i].description + QStringLiteral(" (") +
                     items[i].list + u')';
    if (items.size() > kMissedInNotification)
        lines << QStringLiteral("\u2026");
    QString body = lines.join(u'\n');
    // Escaping the joined text is enough, as it leaves the line breaks alone.
    if (capabilities.contains(QStringLiteral("body-markup")))
        body = body.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kalvory"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-kalvory.missed"));
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // No timeout: it waits for the person to come back.
    notify << LoadString(IDS_APP_NAME) << uint(0) << QStringLiteral("kalvory")
           << MissedItemsText(items.size()) << body
           << QStringList{DefaultAction(), LoadString(IDS_NOTIFY_OPEN)} << hints << int(0);
    auto* call = new QDBusPendingCallWatcher(Bus().asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, call, items = std::move(items)]() mutable {
                call->deleteLater();
                QDBusPendingReply<uint> reply = *call;
                const uint id = reply.isError() ? 0 : reply.value();
                if (id == 0)
                    CMissedItemsDlg::Open(items);
                else
                    m_missed.push_back(Missed{id, std::move(items)});
            });
}

bool CDesktopNotifier::AnswerMissed(uint id, const QString& action) {
    const auto it = std::find_if(m_missed.begin(), m_missed.end(),
                                 [id](const Missed& missed) { return missed.id == id; });
    if (id == 0 || it == m_missed.end())
        return false;
    // The items are moved out before the erase destroys their record. With the record gone, the
    // closed signal that follows finds nothing to remove. Any other action leaves the record in
    // place but still counts as handled.
    if (action == DefaultAction()) {
        const std::vector<CMissedItem> items = std::move(it->items);
        m_missed.erase(it);
        CloseNotification(id);
        CMissedItemsDlg::Open(items);
    }
    return true;
}

void CDesktopNotifier::Withdraw(CReminderDlg* window) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.window != window || entry.withdrawn)
            continue;
        if (entry.id == 0) {
            // Still on its way: its answer withdraws it.
            entry.withdrawn = true;
            continue;
        }
        CloseNotification(entry.id);
        // Steps back because the next entry moves into this place. The loop goes on, since a
        // window may have more than one entry.
        m_entries.removeAt(i--);
    }
}

// The pointer holds only until m_entries next changes.
CDesktopNotifier::Entry* CDesktopNotifier::FindToken(quint64 token) {
    for (Entry& entry : m_entries)
        if (entry.token == token)
            return &entry;
    return nullptr;
}

void CDesktopNotifier::Forget(quint64 token) {
    m_entries.removeIf([token](const Entry& entry) { return entry.token == token; });
}

void CDesktopNotifier::CloseNotification(uint id) {
    QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                        QStringLiteral("CloseNotification"));
    close << id;
    // The answer is not awaited: the entry is dropped whether or not the service still knew the
    // id.
    Bus().asyncCall(close);
}

CDesktopNotifier::Entry* CDesktopNotifier::Find(uint id) {
    for (Entry& entry : m_entries)
        if (id != 0 && entry.id == id && !entry.withdrawn)
            return &entry;
    return nullptr;
}

// An id that neither list holds, such as that of another program's notification, is ignored.
void CDesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    if (AnswerMissed(id, action))
        return;
    Entry* entry = Find(id);
    if (!entry || !entry->window)
        return;
    // Copied out first: answering can close the window, which withdraws the notification and
    // removes the entry that `entry` points to.
    CReminderDlg* window = entry->window;
    if (action == DefaultAction())
        window->BringForward();
    else if (action == RemindAgainAction())
        window->AnswerRemindAgain();
    else if (action == MarkDoneAction())
        window->AnswerMarkDone();
}

// Only the bookkeeping goes, whatever the reason given: a reminder's window stays as it is, and
// missed items are dropped without opening theirs.
void CDesktopNotifier::OnNotificationClosed(uint id, uint) {
    std::erase_if(m_missed, [id](const Missed& missed) { return missed.id == id; });
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id && id != 0)
            m_entries.removeAt(i--);
}

// Compiled here, where the missed items are complete types (the meta-object destroys them).
#include "moc_desktopnotifier.cpp"
