/*
 * Keeps one list entry's dates, reminder, status and texts, writes it out as readable text, a
 * comma-separated line or a log dump, and stores and loads it. Dates are noon stamps with the time
 * of day held apart, so moments are put together as noon minus half a day plus a time. The loader
 * follows the writer's field order and branches on the document version, turning old lead counts
 * into a reminder date and time. PopupReminder and AcknowledgeReminder are a pair: they set and
 * clear the window pointer and keep the application's count of open reminder windows.
 */
#include "model/todoitem.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/tododoc.h"
#include "model/recurrence.h"
#include "resources/stringtable.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr CTimeInterval kOneHour(3600);
// Taken from a noon stamp this gives the start of the day's count, to which a time of day is
// added; it also serves as the reminder time of kinds whose lead is in days.
constexpr CTimeInterval kHalfDay(43200);
// SetReminder cuts larger leads down to these limits: a year in days, or 16 hours in minutes.
constexpr unsigned kMaxLeadDays = 365;
constexpr unsigned kMaxLeadMinutes = 960;

// Stored layouts: the first version that holds each group of fields.
constexpr uint32_t kVersionNewReminder = 20009; // reminder date, flag, recurrence, identity
constexpr uint32_t kVersionDueTime = 20010;     // due time apart from the due date
constexpr uint32_t kVersionRemindTime = 20011;  // reminder time apart from the reminder date
constexpr uint32_t kVersionNoRetiredField = 20014;
constexpr uint32_t kVersionRemindByPage = 20024;
constexpr uint32_t kVersionKeywords = 20025;
// The writer stores the newest layout without version tests, so a new group of fields needs a
// constant here and a matching branch in the reader.
constexpr uint32_t kVersionPagerFields = 20026;

// Entry 0 of these name lists is the literal "0", so the names start at entry 1: priority 2 is
// looked up at 3 and reads "Medium".
constexpr unsigned kStatusNames = 35006;    // "0,New,Upcoming,Overdue,Undated,Done,Deleted"
constexpr unsigned kPriorityNames = 35004;  // "0,None,Low,Medium,High,Urgent"
constexpr unsigned kOrdinalNames = 35005;   // "0,First,Second,Third,Fourth,Last"
constexpr unsigned kKindLabels = 35200;     // 35200..35203, "ToDo Item:" ..
constexpr unsigned kPriorityPrefix = 35114; // "Priority: "
constexpr unsigned kStatusPrefix = 35115;   // "Status: "
constexpr unsigned kReminderCaption = 35113;
constexpr unsigned kReminderLimitMessage = 62217;

// The limit message is shown once each time the open reminder windows reach the limit, and
// again only after a window could open once more; the count itself stays the number of windows.
bool g_limitNoticeShown = false;

// The answer can be null, and the callers here test for it before they use preferences, formats or
// the window count.
CToDoApp* App() {
    return CToDoApp::Instance();
}

// For these kinds a reminder lead counts days before the due date; for the timed kinds it counts
// minutes before the due time.
bool LeadInDays(uint16_t kind) {
    return kind == ITEM_TODO || kind == ITEM_REMINDER;
}
bool HasTimeShown(uint16_t kind) {
    return kind == ITEM_APPOINTMENT || kind == ITEM_APPLICATION;
}
// Relies on the four real kinds having the lowest numbers, which also lets the kind be added to
// kKindLabels to find its label.
bool IsRealKind(uint16_t kind) {
    return kind <= ITEM_REMINDER;
}

const char* DumpName(uint16_t kind) {
    switch (kind) {
    case ITEM_TODO:
        return "ToDo Item";
    case ITEM_APPOINTMENT:
        return "Appointment";
    case ITEM_APPLICATION:
        return "Application";
    case ITEM_REMINDER:
        return "Reminder";
    case ITEM_PSEUDO:
        return "Pseudo Item";
    default:
        return "Invalid!";
    }
}

const char* YesNo(int flag) {
    return flag ? "YES" : "NO";
}

// Fills the printf-style conversions (%s, %u, %d) of a string resource in order with `args`;
// "%%" stands for a percent sign. The resource is only ever the format, never the arguments.
QString FillConversions(const QString& format, std::initializer_list<QString> args) {
    // With the format "%d of %s%%" and the arguments 3 and "ten" the result is "3 of ten%".
    QString out;
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A percent sign at the very end has no letter after it and is copied as it stands.
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == u'%') {
            out += u'%';
            ++i;
        } else if (kind == u's' || kind == u'u' || kind == u'd') {
            // A conversion with no argument left is dropped from the text; arguments beyond the
            // last conversion are ignored.
            if (next != args.end())
                out += *next++;
            ++i;
        } else {
            // For an unknown conversion just the percent sign is copied here, and the next round
            // copies the letter after it.
            out += c;
        }
    }
    return out;
}

// Carriage returns and line feeds become spaces, double quotes single quotes.
// A field of the comma-separated form from `from` on: line breaks become spaces and double
// quotes single ones.
void CleanField(QString& text, qsizetype from) {
    // Replaces characters in place, so the length stays the same and text before `from`, such as
    // earlier fields and the opening quote, is untouched.
    QChar* c = text.data() + from;
    for (QChar* end = text.data() + text.size(); c != end; ++c) {
        if (*c == u'\r' || *c == u'\n')
            *c = u' ';
        else if (*c == u'"')
            *c = u'\'';
    }
}

} // namespace

// ---- Construction ----

CToDoItem::CToDoItem() {
    SetNewItemDefaults();
}

// Older records lack some of the fields, so the defaults go in first and Serialize overwrites
// those the record does hold. Running them afterwards would replace loaded dates.
CToDoItem::CToDoItem(CArchiveReader& ar) {
    // From this version on a record holds every field the defaults fill.
    if (ar.DocVersion() < kVersionNewReminder)
        SetNewItemDefaults();
    Serialize(ar);
}

// Without an application object the reminder flag and priority keep their initial values, while
// the dates are still set.
void CToDoItem::SetNewItemDefaults() {
    const CTimeStamp now = CTimeStamp::Now();
    m_DueDate = DateAtNoon(now);
    // An item made at 14:20 is due at 15:20 the same day: 51600 + 3600 = 55200 seconds since
    // midnight.
    m_DueTime = TimeOfDay(now) + kOneHour;
    if (CToDoApp* app = App()) {
        const CPreferences& prefs = app->Preferences();
        m_fRemind = static_cast<int16_t>(prefs.DefaultToDoRemindFlag);
        m_wPriority = static_cast<uint16_t>(prefs.DefaultToDoPriority);
    }
    // Must come after the due date and time are set, since the creation stamp is computed from
    // them and not from the clock.
    m_CreationDateTime = GetDueMoment();
}

// The copy belongs to no document and has no reminder window, so destroying it cannot close the
// window of the original. The addresses are duplicated, because each item owns its own block.
CToDoItem::CToDoItem(const CToDoItem& other)
    : m_pDoc(nullptr), m_pReminderWnd(nullptr), m_DueDate(other.m_DueDate),
      m_DueTime(other.m_DueTime), m_DoneDate(other.m_DoneDate), m_Duration(other.m_Duration),
      m_RemindDate(other.m_RemindDate), m_RemindTime(other.m_RemindTime),
      m_StartRecurringDate(other.m_StartRecurringDate),
      m_EndRecurringDate(other.m_EndRecurringDate), m_CreationDateTime(other.m_CreationDateTime),
      m_wType(other.m_wType), m_wOverdueDays(other.m_wOverdueDays), m_fRemind(other.m_fRemind),
      m_fRemindByPage(other.m_fRemindByPage), m_fRecurring(other.m_fRecurring),
      m_RecurringLayout(other.m_RecurringLayout), m_wChainID(other.m_wChainID),
      m_Status(other.m_Status), m_wPriority(other.m_wPriority),
      m_szDescription(other.m_szDescription), m_szDetails(other.m_szDetails),
      m_pAddresses(other.m_pAddresses ? std::make_unique<CAddresses>(*other.m_pAddresses)
                                      : nullptr) {
    // Empty keywords are left behind, so a copy can hold fewer keywords than its source.
    for (const QString& keyword : other.m_Keywords)
        if (!keyword.isEmpty())
            m_Keywords.append(keyword);
}

// Closes a window that is still open, as it refers to this item. A document set in m_pDoc must
// still be alive here, since it gets marked as modified; the view is not refreshed with an item
// that is going away.
CToDoItem::~CToDoItem() {
    AcknowledgeReminder(false);
}

// Returns a reference, so an item without an address block answers with a static empty string that
// outlives the call.
const QString& CToDoItem::Address(QString CAddresses::*field) const {
    static const QString none;
    return m_pAddresses ? m_pAddresses.get()->*field : none;
}

// The block is created on the first text that is not empty, so clearing a field of an item without
// addresses costs no memory. Once made, the block stays even if its fields are emptied.
void CToDoItem::SetAddress(QString CAddresses::*field, QString text) {
    if (!m_pAddresses) {
        if (text.isEmpty())
            return;
        m_pAddresses = std::make_unique<CAddresses>();
    }
    m_pAddresses.get()->*field = std::move(text);
}

// ---- Status ----

void CToDoItem::SetUndated(int flag) {
    if (flag)
        m_Status |= STATUS_UNDATED;
    else
        m_Status &= ~STATUS_UNDATED;
}

// Stores the day of completion, which WasDoneOn compares; the due date and the other status bits
// stay as they are.
void CToDoItem::MarkDone() {
    m_Status |= STATUS_DONE;
    m_DoneDate = Today();
}

// ---- Dates ----

CTimeInterval CToDoItem::GetTimeOfDay(CTimeStamp t) const {
    return t == CTimeStamp(0) ? m_DueTime : TimeOfDay(t);
}

// For a due time of 09:00 this is noon - 43200 + 32400, three hours before noon of the due date.
CTimeStamp CToDoItem::GetDueMoment() const {
    return m_DueDate - kHalfDay + m_DueTime;
}

// A missing reminder date stays 0 instead of being converted to a day, and GetReminder tests for
// that 0.
CTimeStamp CToDoItem::GetReminderDay() const {
    return m_RemindDate == CTimeStamp(0) ? CTimeStamp(0) : GetNoonDate(m_RemindDate);
}

// An unfinished overdue item is pending today as well as on its own due day. Pseudo items are
// pending on no day.
bool CToDoItem::IsPendingOn(CTimeStamp day) const {
    if (IsPseudo())
        return false;
    // Today is asked for only when it matters: most items are neither overdue nor asked about
    // today by the 0 day.
    const bool overdue = IsOverdue() && !IsDone();
    if (day == CTimeStamp(0) || overdue) {
        const CTimeStamp today = Today();
        // The 0 day means today, and must be replaced before the comparisons below.
        if (day == CTimeStamp(0))
            day = today;
        if (overdue && SameDay(day, today))
            return true;
    }
    // An item without a date belongs to no day (the 0 stamp is a real day of 1970).
    const CTimeStamp due = GetNoonDate();
    return due != CTimeStamp(0) && SameDay(day, due);
}

bool CToDoItem::WasDoneOn(CTimeStamp day) const {
    if (day == CTimeStamp(0))
        day = Today();
    // A done date of 0 means that no day was recorded; without the test it would match a day of
    // 1970.
    return !IsPseudo() && IsDone() && !IsUndated() && m_DoneDate != CTimeStamp(0) &&
           SameDay(day, m_DoneDate);
}

// ---- Reminder ----

int CToDoItem::GetReminder(unsigned& lead) {
    lead = 0;
    // A reminder time of -1 marks an item whose reminder was not set yet, so flag and lead come
    // from the preferences for its kind.
    if (m_RemindTime == CTimeInterval(-1)) {
        if (IsRealKind(m_wType)) {
            CToDoApp* app = App();
            m_fRemind = static_cast<int16_t>(app ? app->Preferences().RemindFlag(m_wType) : 0);
            const int defaultLead = app ? app->Preferences().RemindLead(m_wType) : 0;
            lead = static_cast<unsigned>(std::max(defaultLead, 0));
        } else if (IsPseudo()) {
            m_fRemind = 0;
        } else {
            WriteLog("Item Type = %u\n", unsigned(m_wType));
        }
        return m_fRemind;
    }
    // A flag that is on with neither a reminder day nor a time names no moment, so it is switched
    // off.
    if (m_fRemind == 0 || (GetReminderDay() == CTimeStamp(0) && m_RemindTime == CTimeInterval(0))) {
        m_fRemind = 0;
        return 0;
    }
    // `ahead` is the stored distance from the reminder to the due moment and `left` is what
    // remains from now; the lead reported is the smaller one, and at least 0.
    CTimeInterval ahead = GetNoonDate() - GetReminderDay();
    CTimeInterval left = GetNoonDate() - Today();
    if (LeadInDays(m_wType)) {
        // A reminder set 5 days ahead for an item due in 2 days is reported as 2.
        const int32_t most = std::max(left.GetDays(), 0);
        lead = static_cast<unsigned>(std::max(std::min(ahead.GetDays(), most), 0));
    } else if (HasTimeShown(m_wType)) {
        // The difference of the times may be negative and corrects the one in days. Due 09:00 and
        // reminded at 23:30 the day before gives 86400 + 32400 - 84600 = 34200 seconds, or 570
        // minutes.
        ahead += GetTimeOfDay() - m_RemindTime;
        left += GetTimeOfDay() - NowTimeOfDay();
        // The extra minute makes up for the truncated seconds: at 09:30:20 an item due at 10:00
        // has 29 whole minutes left, and a lead of 30 is still reported as 30.
        const int32_t most = std::max(left.GetTotalMinutes() + 1, 0);
        lead = static_cast<unsigned>(std::max(std::min(ahead.GetTotalMinutes(), most), 0));
    }
    return m_fRemind;
}

// Turns a lead into the stored reminder date and time, the inverse of GetReminder. The kind, due
// date and due time must be set before, because the result is fixed here and does not follow later
// changes to them.
void CToDoItem::SetReminder(int on, unsigned lead) {
    m_fRemind = static_cast<int16_t>(on);
    if (!on) {
        m_RemindDate = CTimeStamp(0);
        // The time becomes 0 and not -1, so GetReminder takes the reminder as switched off and
        // does not go back to the preferences.
        m_RemindTime = CTimeInterval(0);
        return;
    }
    if (LeadInDays(m_wType)) {
        lead = std::min(lead, kMaxLeadDays);
        CTimeStamp day = GetNoonDate();
        if (lead > 0)
            day -= CTimeInterval(static_cast<int32_t>(lead), 0, 0, 0);
        m_RemindTime = kHalfDay;
        // Days were subtracted as 86400 seconds each, which across a daylight saving change lands
        // on 11:00 or 13:00, so the day goes through GetNoonDate once more.
        m_RemindDate = GetNoonDate(day);
        return;
    }
    lead = std::min(lead, kMaxLeadMinutes);
    // Works on a full moment so that a long lead crosses midnight. Due 09:00 with a lead of 600
    // minutes is noon + 32400 - 79200, which is 23:00 the day before; the two lines below split it
    // into time and day.
    const CTimeStamp moment = GetNoonDate() + GetTimeOfDay() -
                              (kHalfDay + CTimeInterval(0, 0, static_cast<int>(lead), 0));
    m_RemindTime = GetTimeOfDay(moment);
    m_RemindDate = GetNoonDate(moment);
}

// Takes the reminder moment directly, without the limits that SetReminder puts on a lead.
void CToDoItem::SetReminderAt(int on, CTimeStamp moment) {
    m_fRemind = static_cast<int16_t>(on);
    if (on) {
        m_RemindDate = GetNoonDate(moment);
        m_RemindTime = GetTimeOfDay(moment);
    } else {
        m_RemindDate = CTimeStamp(0);
        m_RemindTime = CTimeInterval(0);
    }
}

// Answers false and leaves `minutes` alone when the reminder is off or was not set yet. A negative
// result means that the reminder is still to come.
bool CToDoItem::MinutesSinceReminder(int& minutes) const {
    if (m_RemindTime == CTimeInterval(-1) || m_fRemind == 0)
        return false;
    // Whole minutes rounded down, so that the seconds before the moment count as a minute still
    // ahead (rounding towards zero would answer 0 for up to 59 seconds before it).
    const int32_t seconds =
        ((Today() - GetReminderDay()) + (NowTimeOfDay() - m_RemindTime)).GetTotalSeconds();
    // Adding 59 before the division rounds away from zero: -1 and -60 seconds give -1, -61 gives
    // -2, while 59 seconds past the moment give 0.
    minutes = seconds >= 0 ? seconds / 60 : -((59 - seconds) / 60);
    return true;
}

// ---- Text forms ----

bool CToDoItem::GetStatusText(QString& out, bool withPrefix) const {
    out.clear();
    const QStringList names = LoadStringList(kStatusNames);
    const struct {
        bool holds;
        int entry;
    } tests[] = {
        {IsUpcoming(), 2}, {IsOverdue(), 3}, {IsUndated(), 4}, {IsDone(), 5}, {IsDeleted(), 6},
    };
    for (const auto& test : tests) {
        if (!test.holds)
            continue;
        // Empty output marks the first state that holds, which is where the prefix belongs; later
        // ones get a separator.
        if (out.isEmpty()) {
            if (withPrefix)
                out += LoadString(kStatusPrefix);
        } else {
            out += QStringLiteral("; ");
        }
        out += names.value(test.entry);
    }
    return !out.isEmpty();
}

// Answers 1 with the text, or 0 with an empty one for a pseudo or unknown kind or when there is no
// application.
int CToDoItem::GetText(QString& out) const {
    out.clear();
    CToDoApp* app = App();
    if (!IsRealKind(m_wType) || !app)
        return 0;
    const CIntlSettings& intl = app->Intl();
    const QString crlf = QStringLiteral("\r\n");

    out += LoadString(kKindLabels + m_wType) + QStringLiteral("  ") + m_szDescription + crlf;

    out += intl.FormatLongDate(GetNoonDate());
    if (HasTimeShown(m_wType)) {
        out += QStringLiteral("    ") + intl.FormatTime(GetTimeOfDay(), false) +
               QStringLiteral(" - ") + intl.FormatTime(GetTimeOfDay() + m_Duration, false);
    }
    out += crlf;

    if (m_fRecurring)
        out += GetRecurrenceText() + crlf;

    QString line;
    // The two lowest priorities, "None" and "Low", are not worth a line here; GetDelimitedLine
    // does list them.
    if (m_wPriority > 1)
        line = LoadString(kPriorityPrefix) + LoadStringList(kPriorityNames).value(m_wPriority + 1);
    QString status;
    if (GetStatusText(status, true)) {
        // Priority and status share one line, and the gap is added just when both are there.
        if (!line.isEmpty())
            line += QStringLiteral("    ");
        line += status;
    }
    if (!line.isEmpty())
        out += line + crlf;

    if (!m_szDetails.isEmpty())
        out += m_szDetails + crlf;
    return 1;
}

int CToDoItem::GetDelimitedLine(QString& out) const {
    out.resize(0); // keeps the room of the line before
    CToDoApp* app = App();
    if (!IsRealKind(m_wType) || !app)
        return 0;
    const CIntlSettings& intl = app->Intl();
    const bool timed = HasTimeShown(m_wType);
    QString status;
    GetStatusText(status, false);
    // Each field quoted and followed by a comma; a text field without its line breaks and with
    // single for double quotes.
    const auto field = [&out](QStringView text, bool clean) {
        out += u'"';
        // Taken after the opening quote, so cleaning does not turn that quote into a single one.
        const qsizetype start = out.size();
        out += text;
        if (clean)
            CleanField(out, start);
        out += QLatin1String("\",");
    };
    field(LoadString(kKindLabels + m_wType), false);
    field(m_szDescription, true);
    field(intl.FormatShortDate(GetNoonDate()), false);
    // Kinds without a time still write empty quoted fields, so each line has the same eight
    // columns.
    field(timed ? intl.FormatTime(GetTimeOfDay(), false) : QString(), false);
    field(timed ? intl.FormatTime(m_Duration, false) : QString(), false);
    field(LoadStringList(kPriorityNames).value(m_wPriority + 1), false);
    field(status, false);
    field(m_szDetails, true);
    // Each field ends with a comma, so the one after the last field has to go before the line
    // break.
    out.chop(1);
    out += QLatin1String("\r\n");
    return 1;
}

QString CToDoItem::GetRecurrenceText() const {
    if (!m_fRecurring)
        return QString();
    CToDoApp* app = App();
    if (!app)
        return QString();
    const CIntlSettings& intl = app->Intl();
    // The whole pattern is packed into the 16-bit layout word and is unpacked here for the texts.
    const CRecurrenceRule rule = CRecurrenceRule::Decode(m_RecurringLayout);
    const QStringList ordinals = LoadStringList(kOrdinalNames);
    auto number = [](unsigned n) { return QString::number(n); };
    // Names of fields out of their range (never written by the editor) come out empty.
    const QString ordinal = ordinals.value(int(rule.ordinal) + 1);
    const QString weekday = intl.GetDayName(int(rule.weekday) + 1);
    const QString month = intl.GetMonthName(int(rule.month) + 1);

    QString text;
    switch (rule.frequency) {
    case CRecurrenceRule::Daily:
        // Arguments are matched by position alone, so in each case their order must be the order
        // of the conversions in that string resource.
        text = FillConversions(LoadString(35130), {number(rule.count)});
        break;
    case CRecurrenceRule::Weekly: {
        QStringList days;
        // HasWeekday and GetDayName get the same number, from 1 to 7; the chosen days are joined
        // in that order.
        for (int k = 0; k < 7; ++k)
            if (rule.HasWeekday(k + 1))
                days << intl.GetDayName(k + 1);
        text = FillConversions(LoadString(35131),
                               {number(rule.count), days.join(QStringLiteral(", "))});
        break;
    }
    case CRecurrenceRule::Monthly:
        if (!rule.onWeekday)
            text = FillConversions(LoadString(35132), {number(rule.day), number(rule.count)});
        else
            text = FillConversions(LoadString(35133), {ordinal, weekday, number(rule.count)});
        break;
    case CRecurrenceRule::Yearly:
        if (!rule.onWeekday)
            text = FillConversions(LoadString(35134), {month, number(rule.day)});
        else
            text = FillConversions(LoadString(35135), {ordinal, weekday, month});
        break;
    }
    return text.left(255); // formatted into a buffer of 256 characters
}

// Same text in the form of the other getters: 0 stands for an item that does not recur or whose
// text is empty.
int CToDoItem::GetRecurrenceText(QString& out) const {
    out = GetRecurrenceText();
    return out.isEmpty() ? 0 : 1;
}

// Dates are formatted with the application's settings, so nothing is logged without an
// application.
void CToDoItem::Dump() const {
    CToDoApp* app = App();
    if (!app)
        return;
    const CIntlSettings& intl = app->Intl();
    auto date = [&](CTimeStamp t) { return intl.FormatShortDate(t); };
    auto time = [&](CTimeInterval t) { return intl.FormatTime(t, true); };

    WriteLog("m_wType = %s\n", DumpName(m_wType));
    WriteLog("m_DueDate = %s\tm_DueTime = %s\n", qUtf8Printable(date(m_DueDate)),
             qUtf8Printable(time(m_DueTime)));
    if (IsDone())
        WriteLog("m_DoneDate = %s\n", qUtf8Printable(date(m_DoneDate)));
    if (m_wType == ITEM_APPOINTMENT)
        WriteLog("m_Duration = %s\n", qUtf8Printable(time(m_Duration)));
    WriteLog("m_fRemind = %s\n", YesNo(m_fRemind));
    if (m_fRemind) {
        WriteLog("\tm_RemindDate = %s\tm_RemindTime = %s\n", qUtf8Printable(date(m_RemindDate)),
                 qUtf8Printable(time(m_RemindTime)));
        WriteLog("\tm_fRemindByPage = %s\n", YesNo(m_fRemindByPage));
    }
    WriteLog("m_fRecurring = %s\n", YesNo(m_fRecurring));
    if (m_fRecurring) {
        WriteLog("\tm_RecurringLayout = 0x%04X\n", unsigned(m_RecurringLayout));
        WriteLog("\tm_StartRecurringDate = %s\t\tm_EndRecurringDate = %s\n",
                 qUtf8Printable(date(m_StartRecurringDate)),
                 qUtf8Printable(date(m_EndRecurringDate)));
    }
    WriteLog("m_CreationDateTime = %s\n", qUtf8Printable(intl.FormatDateTime(m_CreationDateTime)));
    WriteLog("m_wChainID = %u\n", unsigned(m_wChainID));
    // The status is a signed 16-bit value; going through uint16_t keeps a set top bit from being
    // extended to eight hex digits.
    WriteLog("m_Status = 0x%04X\n", unsigned(static_cast<uint16_t>(m_Status)));
    WriteLog("m_wPriority = %u\n", unsigned(m_wPriority));
    if (!m_szDescription.isEmpty())
        WriteLog("m_szDescription = %s\n", LogText(m_szDescription).constData());
    if (!m_szDetails.isEmpty())
        WriteLog("m_szDetails = \n%s\n", LogText(m_szDetails, true).constData());
    if (!PagerAccess().isEmpty())
        WriteLog("m_szPagerAccess = %s\n", LogText(PagerAccess()).constData());
    if (!PagerID().isEmpty())
        WriteLog("m_szPagerID = %s\n", LogText(PagerID()).constData());
    if (!EmailTo().isEmpty())
        WriteLog("m_szEmailTo = %s\n", LogText(EmailTo()).constData());
}

// ---- Stored form ----

void CToDoItem::Serialize(CArchiveWriter& ar) const {
    ar.WriteU16(m_wType);
    ar.WriteTime(m_DueDate);
    ar.WriteTime(m_DueTime);
    ar.WriteTime(m_DoneDate);
    ar.WriteTime(m_Duration);
    ar.WriteTime(m_RemindDate);
    ar.WriteTime(m_RemindTime);
    ar.WriteI16(m_fRemind);
    ar.WriteI16(m_fRemindByPage);
    ar.WriteI16(m_fRecurring);
    ar.WriteU16(m_RecurringLayout);
    ar.WriteTime(m_StartRecurringDate);
    ar.WriteTime(m_EndRecurringDate);
    ar.WriteTime(m_CreationDateTime);
    ar.WriteU16(m_wChainID);
    ar.WriteI16(m_Status);
    ar.WriteU16(m_wPriority);
    ar.WriteString(m_szDescription);
    ar.WriteString(m_szDetails);
    ar.WriteString(PagerAccess());
    ar.WriteString(PagerID());
    ar.WriteString(EmailTo());
    // The count goes before the keywords because the reader needs it to know how many strings
    // follow.
    ar.WriteCount(static_cast<uint32_t>(m_Keywords.size()));
    for (const QString& keyword : m_Keywords)
        ar.WriteString(keyword);
}

// Fields missing from older versions keep the values the item had before the call, which is why
// the loading constructor sets defaults for them.
void CToDoItem::Serialize(CArchiveReader& ar) {
    const uint32_t v = ar.DocVersion();
    m_wType = ar.ReadU16();
    m_DueDate = ar.ReadTimeStamp();
    // Before 20010 the due date carried the time of day.
    m_DueTime = v >= kVersionDueTime ? ar.ReadInterval() : TimeOfDay(m_DueDate);
    m_DoneDate = ar.ReadTimeStamp();
    // Records before 20014 hold four more bytes between the done date and the duration; they must
    // be passed over or all later fields would shift.
    if (v < kVersionNoRetiredField)
        ar.Skip(4);
    m_Duration = ar.ReadInterval();
    if (v >= kVersionNewReminder) {
        m_RemindDate = ar.ReadTimeStamp();
        // In version 20010 the time comes from the reminder date. If that date is 0, GetTimeOfDay
        // answers the due time, so m_DueTime has to be read before this.
        m_RemindTime = v >= kVersionRemindTime ? ar.ReadInterval() : GetTimeOfDay(m_RemindDate);
        m_fRemind = ar.ReadI16();
        if (v >= kVersionRemindByPage)
            m_fRemindByPage = ar.ReadI16();
    } else {
        // Before 20009 the reminder was a single lead count followed by four bytes that are not
        // used.
        const int32_t lead = ar.ReadI32();
        ar.Skip(4);
        // Needs the kind, due date and due time, all of which were read above.
        ApplyOldReminder(lead);
    }
    m_fRecurring = ar.ReadI16();
    if (v >= kVersionNewReminder) {
        m_RecurringLayout = ar.ReadU16();
        m_StartRecurringDate = ar.ReadTimeStamp();
        m_EndRecurringDate = ar.ReadTimeStamp();
        m_CreationDateTime = ar.ReadTimeStamp();
        m_wChainID = ar.ReadU16();
    }
    // Bits outside the mask are dropped, so they do not survive saving and loading even though the
    // writer stores the full word.
    m_Status = static_cast<int16_t>(ar.ReadI16() & STATUS_KEPT_ON_LOAD);
    m_wPriority = ar.ReadU16();
    m_szDescription = ar.ReadSharedString();
    m_szDetails = ar.ReadSharedString();
    if (v >= kVersionPagerFields) {
        SetPagerAccess(ar.ReadString());
        SetPagerID(ar.ReadString());
        SetEmailTo(ar.ReadString());
    }
    if (v >= kVersionKeywords) {
        const uint32_t count = ar.ReadCount(1); // every keyword takes at least its length byte
        const QStringList keywords = ar.ReadKeywords(count);
        if (m_Keywords.isEmpty())
            m_Keywords = keywords; // shared with the items of the same keywords
        else
            m_Keywords += keywords;
    }
}

// The old lead is in days or minutes by kind, as in SetReminder, but is taken over without its
// limits; 0 means no reminder.
void CToDoItem::ApplyOldReminder(int32_t lead) {
    m_fRemind = lead != 0;
    if (lead == 0) {
        m_RemindDate = CTimeStamp(0);
        m_RemindTime = CTimeInterval(0);
    } else if (LeadInDays(m_wType)) {
        m_RemindDate = GetNoonDate() - CTimeInterval(lead, 0, 0, 0);
        m_RemindTime = kHalfDay;
    } else {
        m_RemindDate = GetNoonDate();
        // The day is not moved back when the lead passes midnight. Due 00:10 with a lead of 30
        // gives 600 - 1800 = -1200 seconds on the due day, and GetReminder still gets 600 + 1200 =
        // 1800 seconds, or 30 minutes.
        m_RemindTime = GetTimeOfDay() - CTimeInterval(0, 0, lead, 0);
    }
}

// ---- Reminder window ----

QString ReminderWindowCaption(const CToDoDoc* list) {
    QString caption = LoadString(kReminderCaption);
    return caption.replace(QStringLiteral("%1"), list ? list->GetTitle() : QString());
}

// Answers false just when this item already has a window. True does not promise a new one: the
// limit may be reached or the window may fail to open.
bool CToDoItem::PopupReminder(CToDoDoc* list) {
    if (m_pReminderWnd)
        return false;
    CToDoApp* app = App();
    if (!app)
        return true;
    const unsigned limit = static_cast<unsigned>(app->Preferences().ReminderLimit);
    if (app->m_nReminderWindows < limit) {
        g_limitNoticeShown = false;
        // The pointer and the count change together and only for a window that really opened, so
        // that each counted window is taken off again by AcknowledgeReminder.
        if (CReminderWindow* window = app->UserInterface().OpenReminderWindow(*this, list)) {
            m_pReminderWnd = window;
            window->m_OpenedAt = CTimeStamp::Now();
            window->m_bEscalated = false;
            ++app->m_nReminderWindows;
            WriteItemLog("PopupReminder", long(m_CreationDateTime.GetTime()), m_szDescription);
        }
    } else if (!g_limitNoticeShown) {
        // Set before the message is shown, so a call that comes in while the message is up does
        // not show it a second time.
        g_limitNoticeShown = true;
        QString text = LoadString(kReminderLimitMessage);
        ShowMessage(text.replace(QStringLiteral("%1"), QString::number(limit)), MB_OK);
    }
    return true;
}

// Does nothing without an open window, so it can be called repeatedly and from the destructor.
void CToDoItem::AcknowledgeReminder(bool refresh) {
    if (!m_pReminderWnd)
        return;
    WriteItemLog("AcknowledgeReminder", long(m_CreationDateTime.GetTime()), m_szDescription);
    // The reference goes first, so a window that reports its own closing finds nothing to close.
    CReminderWindow* window = m_pReminderWnd;
    m_pReminderWnd = nullptr;
    // The test for zero matters because the count is compared as unsigned with the limit, and
    // falling below zero would block further windows.
    if (CToDoApp* app = App(); app && app->m_nReminderWindows > 0)
        --app->m_nReminderWindows;
    window->DestroyWindow();
    // Acknowledging marks the list as modified even without a refresh. The item is made current
    // before the view is refreshed, so the refresh already finds it selected.
    if (m_pDoc) {
        m_pDoc->SetModifiedFlag();
        if (refresh) {
            m_pDoc->SetCurrentItem(this);
            m_pDoc->RefreshView();
        }
    }
}
