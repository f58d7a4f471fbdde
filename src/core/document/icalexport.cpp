// The iCalendar writer: one component per item, one series per chain.
#include "document/icalendar.h"
#include "document/icalform_p.h"

#include "document/tododoc.h"
#include "model/recurrence.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

using namespace ical;

namespace {

// Stricter than the filter of the text exports: an item of a kind above ITEM_REMINDER has no
// component form here, so it is left out and not counted.
bool IsWritten(const CToDoItem& item) {
    return !item.IsDeleted() && !item.IsPseudo() && item.m_wType <= ITEM_REMINDER;
}

bool IsEvent(const CToDoItem& item) {
    return item.m_wType != ITEM_TODO;
}

// Timed kinds begin at a moment, carry a DURATION and need the zone; the other kinds are written
// as whole days.
bool IsTimed(const CToDoItem& item) {
    return item.m_wType == ITEM_APPOINTMENT || item.m_wType == ITEM_APPLICATION;
}

// Whether the item's reminder stands for a moment (switched on and set).
bool HasReminderMoment(const CToDoItem& item) {
    // A reminder time of -1 seconds means that none is set, and so does a zero date together with
    // a zero time. A zero time with a real date is midnight and counts.
    return item.m_fRemind && item.m_RemindTime.GetTotalSeconds() != -1 &&
           !(item.m_RemindDate.GetTime() == 0 && item.m_RemindTime.GetTotalSeconds() == 0);
}

// Once added, the property belongs to the component, so nothing is freed here.
void AddX(icalcomponent* c, const char* name, const QByteArray& value) {
    icalproperty* p = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

// Joins the values with semicolons in the order given, so position alone tells a reader which
// number is which: {1, 0, 32400} gives "1;0;32400". Changing the order at a call changes the
// meaning of files already written.
QByteArray Numbers(std::initializer_list<int64_t> values) {
    QByteArray out;
    for (int64_t v : values)
        out += (out.isEmpty() ? "" : ";") + QByteArray::number(v);
    return out;
}

// A time property; a local time of day gets the zone's TZID.
icalproperty* Zoned(icalproperty* p, const icaltimetype& t, icaltimezone* zone) {
    // A whole day has no zone and a UTC time carries its own mark, so neither may get a TZID.
    if (zone && !t.is_date && !icaltime_is_utc(t))
        icalproperty_add_parameter(p, icalparameter_new_tzid(ZoneName(zone).constData()));
    return p;
}

// A content line folded as the standard asks: at most 75 octets a line, a continuation line
// beginning with a space, never inside a UTF-8 sequence.
QByteArray Folded(const QByteArray& line) {
    constexpr qsizetype kLimit = 75;
    QByteArray out;
    // The space that opens a continuation line counts toward the limit, so later lines hold 74
    // octets of content: a line of 160 ASCII characters is cut into 75, 74 and 11.
    qsizetype begin = 0, room = kLimit;
    while (line.size() - begin > room) {
        qsizetype end = begin + room;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to that
        // character's first byte. The bound keeps at least one byte on each line, so the outer
        // loop ends even on malformed UTF-8.
        while (end > begin + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        out += line.mid(begin, end - begin) + "\r\n ";
        begin = end;
        room = kLimit - 1;
    }
    return out + line.mid(begin);
}

// libical writes the commas of a CATEGORIES value as they are, as the separators of a list of
// categories. Each CATEGORIES property written here holds one keyword, so a comma in it is
// the keyword's own: escaped, other programs read the keyword whole. Looks at the lines of
// `text` from `from` on.
void EscapeKeywordCommas(QByteArray& text, qsizetype from) {
    // The leading line break ties the match to the start of a line, so the same word inside a
    // description is not taken. A component's text opens with its BEGIN line, so a break precedes
    // each of its properties.
    static const QByteArray kName = "\r\nCATEGORIES:";
    for (qsizetype at = text.indexOf(kName, from); at >= 0; at = text.indexOf(kName, at + 1)) {
        const qsizetype begin = at + 2;
        qsizetype end = text.indexOf("\r\n", begin);
        // A break followed by a space or tab is only a fold and the property runs on; the search
        // resumes behind that blank.
        while (end >= 0 && end + 2 < text.size() && (text[end + 2] == ' ' || text[end + 2] == '\t'))
            end = text.indexOf("\r\n", end + 3);
        if (end < 0)
            end = text.size();
        if (std::find(text.cbegin() + begin, text.cbegin() + end, ',') == text.cbegin() + end)
            continue;
        // The line is unfolded before escaping because each backslash lengthens it and the old
        // folds would no longer fit. For example "CATEGORIES:Home, garden" becomes
        // "CATEGORIES:Home\, garden" and is then folded afresh.
        QByteArray line = text.mid(begin, end - begin);
        line.replace("\r\n ", "").replace("\r\n\t", "").replace(",", "\\,");
        const QByteArray folded = Folded(line);
        text.replace(begin, end - begin, folded);
        // The length may have changed, so the position is set anew. The next search starts one
        // byte before the break that ends this property, since that same break may open the next
        // CATEGORIES line.
        at = begin + folded.size() - 2;
    }
}

// Collects the text of one calendar. The result of Begin goes into Out first, then each group is
// added by Standalone or Series, and the caller appends the closing line. One writer has to serve
// the whole calendar, because repeated UIDs are told apart by a count kept across groups.
class CWriter {
public:
    CWriter(const QString& listName, icaltimezone* zone) : m_zone(zone) {
        // Eight hex digits of the hash stand for the list name in every UID. The same name gives
        // the same seed; a renamed list gets new UIDs, so other programs see its items as new
        // ones.
        m_seed =
            QCryptographicHash::hash(listName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    }

    QByteArray Begin(bool withZone) const;
    void Standalone(const CToDoItem& item);
    void Series(const std::vector<const CToDoItem*>& chain);
    QByteArray& Out() { return m_out; }
    int Count() const { return m_count; }

private:
    QByteArray NextUid(CTimeStamp key);
    ComponentPtr ItemComponent(const CToDoItem& item, const QByteArray& uid) const;
    void AddStart(icalcomponent* c, const CToDoItem& item) const;
    void AddReminder(icalcomponent* c, const CToDoItem& item) const;
    icaltimetype InstanceStart(const CToDoItem& item) const;
    void Emit(ComponentPtr c);

    icaltimezone* m_zone;
    QByteArray m_seed;
    // How many UIDs were given out so far for each creation time.
    std::unordered_map<int32_t, int> m_keyUses;
    QByteArray m_out;
    // Counts items, not components: an occurrence covered by its series' master counts as well.
    int m_count = 0;
};

QByteArray CWriter::Begin(bool withZone) const {
    QByteArray head =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kalvory//Kalvory " KALVORY_VERSION
        "//EN\r\nCALSCALE:GREGORIAN\r\n";
    // Without a timed item no property refers to a zone, so the VTIMEZONE is left out.
    if (withZone && m_zone) {
        // The zone under its plain name, the one the times carry.
        ComponentPtr vtimezone(icalcomponent_new_clone(icaltimezone_get_component(m_zone)));
        // The renaming is done on the clone, because the original component still belongs to
        // m_zone.
        icalproperty* tzid = icalcomponent_get_first_property(vtimezone.get(), ICAL_TZID_PROPERTY);
        if (tzid)
            icalproperty_set_tzid(tzid, ZoneName(m_zone).constData());
        char* text = icalcomponent_as_ical_string_r(vtimezone.get());
        head += text;
        // The _r form hands the string over to the caller, who has to free it.
        std::free(text);
    }
    return head;
}

QByteArray CWriter::NextUid(CTimeStamp key) {
    // Items can share a creation time, such as those of a chain written singly. The first gets the
    // plain UID, the second the same with "-2", the third "-3". The suffix follows the order of
    // the calls, so a change in the order of writing changes which item has which UID.
    const int use = ++m_keyUses[key.GetTime()];
    QByteArray uid = "kalvory-" + m_seed + '-' + QByteArray::number(key.GetTime());
    if (use > 1)
        uid += '-' + QByteArray::number(use);
    return uid;
}

// When the item begins: its local day for all-day forms, its due moment for timed ones.
icaltimetype CWriter::InstanceStart(const CToDoItem& item) const {
    if (IsTimed(item))
        return MomentValue(ShownStart(item), m_zone);
    // An item without a local day gives the null date, which AddReminder tests before it uses the
    // start.
    const std::optional<CDay> day = LocalDay(item.GetNoonDate());
    return day ? DateValue(*day) : icaltime_null_date();
}

void CWriter::AddStart(icalcomponent* c, const CToDoItem& item) const {
    if (item.m_wType == ITEM_TODO) {
        if (!item.IsUndated() && LocalDay(item.GetNoonDate()))
            icalcomponent_add_property(
                c, Zoned(icalproperty_new_due(InstanceStart(item)), InstanceStart(item), m_zone));
        return;
    }
    if (!LocalDay(item.GetNoonDate()))
        return; // an event without a date: its stored date travels in X-KALVORY-DUE alone
    const icaltimetype start = InstanceStart(item);
    icalcomponent_add_property(c, Zoned(icalproperty_new_dtstart(start), start, m_zone));
    if (IsTimed(item))
        icalcomponent_add_property(c, icalproperty_new_duration(icaldurationtype_from_int(
                                          item.m_Duration.GetTotalSeconds())));
}

void CWriter::AddReminder(icalcomponent* c, const CToDoItem& item) const {
    if (!HasReminderMoment(item))
        return;
    // Stored days stand at noon, so kNoonSeconds is taken off before the reminder's time of day is
    // added.
    const CTimeStamp moment =
        item.GetReminderDay() - CTimeInterval(kNoonSeconds) + item.m_RemindTime;
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    icalproperty* p = nullptr;
    const icaltimetype start = InstanceStart(item);
    // An event's alarm is an offset from its start, so the one alarm in a series' master fits each
    // occurrence: a start at 10:00 with a reminder at 9:45 gives -900 seconds. The null time set
    // above marks the trigger as a duration.
    if (IsEvent(item) && !icaltime_is_null_time(start)) {
        const CTimeStamp startMoment =
            IsTimed(item) ? ShownStart(item) : item.GetNoonDate() - CTimeInterval(kNoonSeconds);
        trigger.duration = icaldurationtype_from_int((moment - startMoment).GetTotalSeconds());
        p = icalproperty_new_trigger(trigger);
    } else {
        trigger.time =
            icaltime_from_timet_with_zone(moment.GetTime(), 0, icaltimezone_get_utc_timezone());
        p = icalproperty_new_trigger(trigger);
        icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATETIME));
    }
    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, p);
    // The standard requires a DESCRIPTION in an alarm whose action is DISPLAY.
    icalcomponent_add_property(
        alarm, icalproperty_new_description(Utf8(item.m_szDescription).constData()));
    icalcomponent_add_component(c, alarm);
}

// Builds the component for one item: first the standard properties that other programs understand,
// then the stored fields in X properties, which keep what the standard ones cannot. The caller
// chooses the UID, because an override in a series must share its master's.
ComponentPtr CWriter::ItemComponent(const CToDoItem& item, const QByteArray& uid) const {
    ComponentPtr c(icalcomponent_new(IsEvent(item) ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT));
    icalcomponent* comp = c.get();
    icalcomponent_add_property(comp, icalproperty_new_uid(uid.constData()));
    // DTSTAMP is the moment of writing, so exports made at different times differ here even when
    // no item has changed.
    icalcomponent_add_property(
        comp, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                  CTimeStamp::Now().GetTime(), 0, icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(comp,
                               icalproperty_new_summary(Utf8(item.m_szDescription).constData()));
    AddStart(comp, item);
    if (!item.m_szDetails.isEmpty())
        icalcomponent_add_property(
            comp, icalproperty_new_description(Utf8(item.m_szDetails).constData()));
    for (const QString& keyword : item.m_Keywords)
        icalcomponent_add_property(comp, icalproperty_new_categories(Utf8(keyword).constData()));
    icalcomponent_add_property(comp, icalproperty_new_priority(IcalPriority(item.m_wPriority)));
    if (item.m_wType == ITEM_TODO) {
        icalcomponent_add_property(comp, icalproperty_new_status(item.IsDone()
                                                                     ? ICAL_STATUS_COMPLETED
                                                                     : ICAL_STATUS_NEEDSACTION));
        if (item.IsDone() && item.m_DoneDate.GetTime() > 0)
            icalcomponent_add_property(
                comp, icalproperty_new_completed(icaltime_from_timet_with_zone(
                          item.m_DoneDate.GetTime(), 0, icaltimezone_get_utc_timezone())));
    }
    if (item.m_wType == ITEM_APPLICATION)
        AddX(comp, kCommand, Utf8(item.m_szDescription));
    AddX(comp, kKind, QByteArray::number(item.m_wType));
    AddX(comp, kCreated, QByteArray::number(item.m_CreationDateTime.GetTime()));
    AddX(comp, kChainId, QByteArray::number(item.m_wChainID));
    // Upcoming, Overdue and Deleted follow the clock and the window: a reader recomputes them,
    // and a calendar resource must not change as time passes.
    AddX(comp, kStatus, QByteArray::number(item.m_Status & STATUS_KEPT_ON_LOAD));
    // The raw stored values are written even when they repeat DUE or DTSTART, since an undated
    // item has neither.
    AddX(comp, kDue, Numbers({item.m_DueDate.GetTime(), item.m_DueTime.GetTotalSeconds()}));
    AddX(comp, kDone, QByteArray::number(item.m_DoneDate.GetTime()));
    AddX(comp, kRemind,
         Numbers(
             {item.m_fRemind, item.m_RemindDate.GetTime(), item.m_RemindTime.GetTotalSeconds()}));
    AddX(comp, kRule,
         Numbers({item.m_fRecurring, item.m_RecurringLayout, item.m_StartRecurringDate.GetTime(),
                  item.m_EndRecurringDate.GetTime()}));
    if (item.m_fRemindByPage)
        AddX(comp, kRemindByPage, QByteArray::number(item.m_fRemindByPage));
    if (item.m_wPriority > 4)
        AddX(comp, kPriority, QByteArray::number(item.m_wPriority));
    if (!item.PagerID().isEmpty())
        AddX(comp, kPagerId, Utf8(item.PagerID()));
    if (!item.PagerAccess().isEmpty())
        AddX(comp, kPagerAccess, Utf8(item.PagerAccess()));
    if (!item.EmailTo().isEmpty())
        AddX(comp, kEmailTo, Utf8(item.EmailTo()));
    // Only a keyword with a comma of its own calls for this second list. The percent sign is
    // escaped first, or the one in "%2C" would be escaped again: the keywords "a,b" and "50%" give
    // "a%2Cb,50%25".
    if (std::any_of(item.m_Keywords.begin(), item.m_Keywords.end(),
                    [](const QString& k) { return k.contains(u','); })) {
        QStringList escaped;
        for (QString k : item.m_Keywords)
            escaped.append(
                k.replace(u'%', QStringLiteral("%25")).replace(u',', QStringLiteral("%2C")));
        AddX(comp, kKeywords, Utf8(escaped.join(u',')));
    }
    AddReminder(comp, item);
    return c;
}

void CWriter::Emit(ComponentPtr c) {
    char* text = icalcomponent_as_ical_string_r(c.get());
    // Marks where this component begins, so that the comma escaping does not go over earlier
    // components, whose commas are already escaped.
    const qsizetype begin = m_out.size();
    m_out += text;
    std::free(text);
    EscapeKeywordCommas(m_out, begin);
}

void CWriter::Standalone(const CToDoItem& item) {
    Emit(ItemComponent(item, NextUid(item.m_CreationDateTime)));
    ++m_count;
}

// The chain number of the instance on the first day: the one that puts the most items on their
// own rule day (the template's number is usually 0, but an edited occurrence may start a chain
// further on).
int ChainBase(const std::vector<const CToDoItem*>& chain, const std::vector<CTimeStamp>& days) {
    // Each item lying on a rule day votes for its number minus that day's index. Numbers 3, 4 and
    // 5 on the first three days all vote for 3; an occurrence moved off the rule days does not
    // vote.
    std::unordered_map<int32_t, int> dayIndex;
    for (size_t i = 0; i < days.size(); ++i)
        dayIndex.emplace(days[i].GetTime(), static_cast<int>(i));
    std::map<int, int> votes;
    int lowest = 65535;
    for (const CToDoItem* item : chain) {
        lowest = std::min<int>(lowest, item->m_wChainID);
        const auto it = dayIndex.find(item->m_DueDate.GetTime());
        if (it != dayIndex.end())
            ++votes[int(item->m_wChainID) - it->second];
    }
    // The votes are visited in ascending order and only a higher count replaces the best, so a tie
    // goes to the lower base. With no usable vote the lowest number in the chain is the base.
    int base = lowest, best = 0;
    for (const auto& [b, n] : votes)
        if (n > best && b >= 0)
            base = b, best = n;
    return base;
}

// Writes a chain as one master with a rule, an EXDATE for each rule day without an item and an
// override for each item that differs from what the rule predicts. The chain must not be empty,
// and its items must share creation time, kind and rule, since the first one speaks for all.
void CWriter::Series(const std::vector<const CToDoItem*>& chain) {
    const CToDoItem& any = *chain.front();
    const std::vector<CTimeStamp> days = OccurrenceDays(any);
    const std::optional<CDay> firstDay = days.empty() ? std::nullopt : LocalDay(days.front());
    const std::optional<CDay> rangeStart = LocalDay(any.m_StartRecurringDate);
    const std::optional<icalrecurrencetype> rule =
        firstDay && rangeStart && days.size() < 65536
            ? RecurrenceOf(any.m_RecurringLayout, *firstDay, static_cast<int>(days.size()),
                           NoonOf(*rangeStart).GetDayOfWeek())
            : std::nullopt;
    if (!rule || (any.m_wType == ITEM_TODO && any.IsUndated())) {
        for (const CToDoItem* item : chain)
            Standalone(*item);
        return;
    }
    const int base = ChainBase(chain, days);
    std::vector<const CToDoItem*> slot(days.size(), nullptr);
    std::vector<const CToDoItem*> loose;
    for (const CToDoItem* item : chain) {
        // The distance from the base is the index of the rule day. With base 0 and five days,
        // number 7 is out of range and goes to the loose items, as does a second item with a
        // number already placed.
        const int64_t j = int64_t(item->m_wChainID) - base;
        if (j >= 0 && j < int64_t(days.size()) && !slot[size_t(j)])
            slot[size_t(j)] = item;
        else
            loose.push_back(item);
    }
    // This search ends because ChainBase takes its base from an item of the chain, which therefore
    // has a slot.
    size_t firstHeld = 0;
    while (!slot[firstHeld])
        ++firstHeld;
    // The series' first instance: the first item held, moved to the first rule day.
    auto first = std::make_unique<CToDoItem>(*slot[firstHeld]);
    {
        // The rule counts from the first day even when that occurrence is gone. If only the third
        // day onward is held, the third day's item is moved to the first day to serve as master,
        // and the first two days become EXDATEs.
        std::vector<CTimeStamp> back{days[firstHeld], days[0]};
        first = PredictedInstance(*first, back, 1);
        first->m_wChainID = static_cast<uint16_t>(base);
    }

    const QByteArray uid = NextUid(any.m_CreationDateTime);
    ComponentPtr master = ItemComponent(*first, uid);
    if (any.m_wType == ITEM_TODO)
        icalcomponent_add_property(master.get(), icalproperty_new_dtstart(InstanceStart(*first)));
    icalcomponent_add_property(master.get(), icalproperty_new_rrule(*rule));
    std::vector<ComponentPtr> overrides;
    for (size_t j = 0; j < days.size(); ++j) {
        // The prediction is what a reader gets from master and rule alone. An item that matches it
        // needs no component; if the first held item was itself edited, the occurrences that
        // differ from it become overrides.
        const std::unique_ptr<CToDoItem> predicted = PredictedInstance(*first, days, j);
        const icaltimetype instance = InstanceStart(*predicted);
        if (!slot[j]) {
            icalcomponent_add_property(master.get(),
                                       Zoned(icalproperty_new_exdate(instance), instance, m_zone));
            continue;
        }
        ++m_count;
        if (SameStoredFields(*predicted, *slot[j]))
            continue;
        ComponentPtr changed = ItemComponent(*slot[j], uid);
        if (slot[j]->m_wType == ITEM_TODO && !slot[j]->IsUndated())
            icalcomponent_add_property(changed.get(),
                                       icalproperty_new_dtstart(InstanceStart(*slot[j])));
        // RECURRENCE-ID names the start the rule predicts, not the item's own: an occurrence moved
        // from the 3rd to the 5th carries the 3rd here and the 5th in its DTSTART.
        icalcomponent_add_property(
            changed.get(), Zoned(icalproperty_new_recurrenceid(instance), instance, m_zone));
        overrides.push_back(std::move(changed));
    }
    Emit(std::move(master));
    for (ComponentPtr& c : overrides)
        Emit(std::move(c));
    // Loose items follow as components of their own, each with a new UID, so every item of the
    // chain is written and counted once.
    for (const CToDoItem* item : loose)
        Standalone(*item);
}

} // namespace

QByteArray BuildICalendar(const std::vector<const CToDoItem*>& items, const QString& listName,
                          int* itemCount) {
    CWriter writer(listName, SystemZone());
    // Chains by key, kind and rule, in the order of their first item.
    using ChainKey = std::tuple<int32_t, uint16_t, uint16_t, int32_t, int32_t>;
    // The map only finds a group again; the order of output comes from the vector. It holds
    // indexes because the vector may move its elements as it grows.
    std::map<ChainKey, size_t> chainIndex;
    std::vector<std::vector<const CToDoItem*>> groups;
    bool timed = false;
    for (const CToDoItem* item : items) {
        if (!IsWritten(*item))
            continue;
        // Settled before any output, because the VTIMEZONE belongs in the head, ahead of the
        // components.
        timed = timed || IsTimed(*item);
        if (!item->m_fRecurring || !CRecurrenceRule::Decode(item->m_RecurringLayout).CanExpand()) {
            groups.push_back({item});
            continue;
        }
        const ChainKey key{item->m_CreationDateTime.GetTime(), item->m_wType,
                           item->m_RecurringLayout, item->m_StartRecurringDate.GetTime(),
                           item->m_EndRecurringDate.GetTime()};
        const auto [it, added] = chainIndex.emplace(key, groups.size());
        if (added)
            groups.push_back({});
        groups[it->second].push_back(item);
    }
    QByteArray& out = writer.Out();
    out = writer.Begin(timed);
    for (const auto& group : groups) {
        // The same test as in the grouping above; a group that fails it holds exactly one item. A
        // chain with a single item left still goes through Series, so its rule and missing days
        // are kept.
        if (group.front()->m_fRecurring &&
            CRecurrenceRule::Decode(group.front()->m_RecurringLayout).CanExpand())
            writer.Series(group);
        else
            writer.Standalone(*group.front());
    }
    // With nothing to write the result is still a complete, empty calendar, so callers must go by
    // the count and not by the size of the bytes.
    out += "END:VCALENDAR\r\n";
    if (itemCount)
        *itemCount = writer.Count();
    // A reference to the writer's member would be copied on return; the writer ends here, so its
    // buffer is moved out.
    return std::move(out);
}

QByteArray BuildICalendar(const CToDoDoc& list, int* itemCount) {
    std::vector<const CToDoItem*> items;
    items.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetItem(i));
    // Only the file name seeds the UIDs, so moving the list to another folder keeps them, while
    // renaming it changes them.
    const QString name =
        list.GetPathName().isEmpty() ? list.GetTitle() : QFileInfo(list.GetPathName()).fileName();
    return BuildICalendar(items, name, itemCount);
}
