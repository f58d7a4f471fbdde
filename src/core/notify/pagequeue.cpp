/*
 * Turns an item into a single page text and queues it in the application's m_PageQueue, a flat
 * string list where each page added here takes two neighbouring entries.
 */
#include "notify/pagequeue.h"

#include "app/todoapp.h"
#include "model/todoitem.h"

namespace {

QString KindPrefix(uint16_t kind) {
    switch (kind) {
    case ITEM_TODO:
        return QStringLiteral("KLV ToDo: ");
    case ITEM_APPOINTMENT:
        return QStringLiteral("KLV Appt: ");
    case ITEM_APPLICATION:
        return QStringLiteral("KLV Task: ");
    case ITEM_REMINDER:
        return QStringLiteral("KLV Remd: ");
    // Other kinds, ITEM_PSEUDO among them, get no prefix, so their text starts with the
    // description.
    default:
        return QString();
    }
}

} // namespace

QString ComposePageMessage(const CToDoItem& item) {
    const QString separator = QStringLiteral(" - ");
    QString text = KindPrefix(item.m_wType) + item.m_szDescription;
    if (item.m_wType == ITEM_APPOINTMENT || item.m_wType == ITEM_APPLICATION) {
        // The time format comes from the application; without one the time is left out and the
        // rest still composed.
        if (CToDoApp* app = CToDoApp::Instance()) {
            const QString time = app->Intl().FormatTime(item.m_DueTime, false);
            if (!time.isEmpty())
                text += separator + time;
        }
    }
    if (!item.m_szDetails.isEmpty())
        text += separator + item.m_szDetails;
    return text;
}

bool QueuePage(const CToDoItem& item) {
    CToDoApp* app = CToDoApp::Instance();
    if (!app)
        return false;
    const QString text = ComposePageMessage(item);
    // Every string of the queue counts, pager ids included, exactly and with case.
    if (app->m_PageQueue.contains(text, Qt::CaseSensitive))
        return false;
    // Text first, then id, even an empty one: skipping it would shift the pairs after it.
    app->m_PageQueue.append(text);
    app->m_PageQueue.append(item.PagerID());
    return true;
}
