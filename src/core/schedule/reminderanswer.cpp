/*
 * Works out what a reminder window offers for its item, reads and steps the number in it, and
 * carries out the answer. The item's kind decides whether the number means days from today or
 * minutes from now, and the offer and the new moment use the same test for that. The offer is
 * taken when the window opens, but the new moment is reckoned from the clock at the answer.
 */
#include "schedule/reminderanswer.h"

#include "app/todoapp.h"
#include "model/intlsettings.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <algorithm>

namespace {

constexpr unsigned IDS_SCHEDULED_AT = 35105; // "scheduled at %1"
constexpr unsigned IDS_ON_DAY = 35106;       // "on %1"
constexpr unsigned IDS_MINUTES = 35155;      // "min."
constexpr unsigned IDS_DAYS = 35156;         // "days"
constexpr unsigned IDS_KIND_LABEL = 35200;   // + kind: "ToDo Item:" .. "Reminder:"
constexpr unsigned kKindIcon = 2003;         // + kind

constexpr int64_t kToDoMaximumDays = 365;
constexpr int64_t kNoDurationMaximumMinutes = 960;

bool CountsInDays(uint16_t kind) {
    return kind != ITEM_APPOINTMENT && kind != ITEM_APPLICATION;
}

} // namespace

CReminderOffer OfferReminderAgain(const CToDoItem& item) {
    CReminderOffer offer;
    // Label and icon ids are a base plus the kind, so an unknown kind must be replaced before they
    // are formed.
    const uint16_t kind = item.m_wType <= ITEM_REMINDER ? item.m_wType : uint16_t(ITEM_TODO);
    offer.kindLabelId = IDS_KIND_LABEL + kind;
    offer.iconId = kKindIcon + kind;
    offer.inDays = CountsInDays(kind);
    offer.markDoneAllowed = kind == ITEM_TODO || kind == ITEM_APPOINTMENT;
    CToDoApp* app = CToDoApp::Instance();
    const CIntlSettings fallback;
    const CIntlSettings& intl = app ? app->Intl() : fallback;
    if (offer.inDays) {
        offer.unitId = IDS_DAYS;
        offer.whenText = LoadString(IDS_ON_DAY)
                             .replace(QStringLiteral("%1"), intl.FormatLongDate(item.m_DueDate));
        offer.maximum = std::max<int64_t>((item.GetNoonDate() - Today()).GetDays(), 0);
        offer.proposed = offer.maximum > 0 ? 1 : 0;
        if (offer.maximum == 0 && kind == ITEM_TODO)
            offer.maximum = kToDoMaximumDays;
    } else {
        offer.unitId = IDS_MINUTES;
        offer.whenText = LoadString(IDS_SCHEDULED_AT)
                             .replace(QStringLiteral("%1"), intl.FormatTime(item.m_DueTime, false));
        offer.maximum = (item.m_DueTime - NowTimeOfDay()).GetTotalMinutes();
        // With 40 minutes left 20 is proposed, with 10 left 5, and with 3 left or the time already
        // past 1.
        if (offer.maximum > 15)
            offer.proposed = static_cast<unsigned>(offer.maximum / 2);
        else if (offer.maximum > 5)
            offer.proposed = 5;
        else
            offer.proposed = 1;
        // The proposal above looks at the start alone; the maximum reaches to the end. An
        // Appointment of 60 minutes that began 10 minutes ago proposes 1 and allows 50.
        if (kind == ITEM_APPOINTMENT) {
            const int32_t duration = item.m_Duration.GetTotalMinutes();
            if (duration != 0)
                offer.maximum += duration;
            else
                offer.maximum = kNoDurationMaximumMinutes;
        }
    }
    return offer;
}

bool PageAgainOffered(const CToDoItem& item) {
    CToDoApp* app = CToDoApp::Instance();
    return app && app->Preferences().Enabled == 1 && item.m_fRemindByPage != 0;
}

unsigned ReadReminderNumber(const QString& text) {
    bool ok = false;
    const unsigned number = text.trimmed().toUInt(&ok, 10);
    return ok ? number : 0;
}

// A typed number above the maximum is not pulled back: up leaves it, down lowers it by one.
unsigned StepReminderNumber(unsigned number, int direction, int64_t maximum) {
    if (direction > 0 && int64_t(number) < maximum)
        return number + 1;
    if (direction < 0 && number > 0)
        return number - 1;
    return number;
}

CTimeStamp RemindAgainMoment(const CToDoItem& item, unsigned number) {
    if (CountsInDays(item.m_wType))
        return Today() + CTimeInterval(CTimeInterval::Wrap(int64_t(number) * 86400));
    // The product is formed in 64 bits because a large typed number would overflow 32.
    return CTimeStamp::Now() + CTimeInterval(CTimeInterval::Wrap(int64_t(number) * 60));
}

// Done wins when both choices are set. The page flag survives only with "Remind again"; the other
// answers clear it.
void AnswerReminder(CToDoItem& item, const CReminderAnswer& answer) {
    bool page = false;
    if (answer.markDone) {
        item.MarkDone();
    } else if (answer.remindAgain) {
        item.SetReminderAt(1, RemindAgainMoment(item, answer.number));
        page = answer.pageAgain;
    } else {
        item.SetReminder(0, 0);
    }
    item.m_fRemindByPage = page ? 1 : 0;
    item.AcknowledgeReminder(answer.markDone);
}
