// The iCalendar reader: the file checked and cut into its components by lines, each component
// parsed by libical on its own and read into an item, on several threads (the parsed calendar
// held stays one component a thread), then series put back together as chains.
#include "document/icalendar.h"
#include "document/icalform_p.h"
#include "document/icalparse_p.h"

#include "app/diagnosticlog.h"
#include "app/todoapp.h"
#include "app/userinterface.h"
#include "document/archive.h"
#include "document/import1.h"
#include "document/liststorage.h"
#include "document/tododoc.h"
#include "model/recurrence.h"
#include "resources/stringtable.h"

#include <QFileInfo>
#include <QTimeZone>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

using namespace ical;

namespace {

// Resource numbers for LoadString. The first opens the failure message in ImportICalendar.
// ICalendarImportSummary puts the item count in place of %1 in the second, and the dropped count
// and its list in place of %1 and %2 in the third.
enum : unsigned {
    IDS_FAILED_TO_OPEN = 61697,
    IDS_ICS_IMPORTED = 62260,
    IDS_ICS_DROPPED = 62261,
};

constexpr int kFirstYear = 1970, kLastYear = 2037;
constexpr int kRangeDays = 365;
constexpr int kMaxIterations = 200000;        // steps of one rule's expansion
constexpr int64_t kIterationBudget = 5000000; // steps of all expansions of one file
constexpr size_t kBatch = 256;                // components read in one go by one thread

// ---- Text and the cutting into components ----

bool StartsWithName(const char* line, qsizetype length, const char* word, qsizetype& after) {
    // The length is tested before the comparison because `line` points into the whole text and is
    // not zero-terminated at its end. `after` is written only on a match.
    const qsizetype n = qsizetype(std::strlen(word));
    if (length < n || qstrnicmp(line, word, n) != 0)
        return false;
    after = n;
    return true;
}

// A component as the half-open byte range [begin, end) of the normalised text, from its BEGIN line
// up to and including the line break after END. The offsets mean nothing for another text, so Read
// must get the same one that was cut.
struct CPiece {
    QByteArray name; // upper case
    qsizetype begin, end;
};

// `text` without its folds: a line break followed by a space or a tab.
QByteArray Unfolded(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const qsizetype after = text[i] == '\r' && i + 1 < size && text[i + 1] == '\n' ? i + 2
                                : text[i] == '\n'                                  ? i + 1
                                                                                   : -1;
        if (after > 0 && after < size && (text[after] == ' ' || text[after] == '\t')) {
            i = after; // the break and the space or tab go
            continue;
        }
        out += text[i];
    }
    return out;
}

// Text that is not UTF-8 as other programs write it: writers that fold at 75 bytes cut
// characters in two (joined again, the lines are UTF-8), and older ones write Windows-1252
// (Latin-1): each line that is not UTF-8 then is read as Windows-1252.
QByteArray RepairedUtf8(const QByteArray& text) {
    QByteArray joined = Unfolded(text);
    if (QByteArrayView(joined).isValidUtf8())
        return joined;
    QByteArray out;
    out.reserve(joined.size() + joined.size() / 8);
    for (qsizetype pos = 0; pos < joined.size();) {
        qsizetype next = joined.indexOf('\n', pos);
        next = next < 0 ? joined.size() : next + 1;
        const QByteArrayView line = QByteArrayView(joined).sliced(pos, next - pos);
        if (line.isValidUtf8())
            out += line;
        else
            out += DecodeWindows1252(line.toByteArray()).toUtf8();
        pos = next;
    }
    return out;
}

// The text in UTF-8 without a byte order mark, or why not.
bool NormaliseText(const QByteArray& in, QByteArray& out, QString& error) {
    if (in.startsWith("\xEF\xBB\xBF")) {
        out = in.mid(3);
    } else if (in.startsWith("\xFF\xFE") || in.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(in.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                         : QStringDecoder::Utf16BE);
        const QString text = decoder(QByteArrayView(in).sliced(2));
        if (decoder.hasError()) {
            error = QStringLiteral("the file is not valid UTF-16 text");
            return false;
        }
        out = text.toUtf8();
    } else {
        out = in;
    }
    if (out.contains('\0')) {
        error = QStringLiteral("the file holds zero bytes: it is not UTF-8 text");
        return false;
    }
    if (!QByteArrayView(out).isValidUtf8())
        out = RepairedUtf8(out);
    return true;
}

// Cuts `text` into the components directly inside its calendars; properties of the calendars
// themselves are counted in `calendarProps`. Checks the nesting, the line lengths and that
// every component ends.
bool CutComponents(const QByteArray& text, std::vector<CPiece>& pieces,
                   std::map<QString, int>& dropped, QString& error) {
    // Names of the components open at this point. Size 1 means directly inside a calendar, size 2
    // inside one of its direct components, and anything deeper (an alarm, say) belongs to the
    // piece around it.
    std::vector<QByteArray> stack;
    qsizetype pieceBegin = 0, unfolded = 0, lineNo = 0;
    bool sawCalendar = false;
    const char* data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype pos = 0; pos < size;) {
        const char* nl =
            static_cast<const char*>(std::memchr(data + pos, '\n', size_t(size - pos)));
        // `next` is where the following line starts, while `length` leaves out the line break and
        // a carriage return before it. A last line without a line break runs to the end of the
        // text.
        const qsizetype next = nl ? nl - data + 1 : size;
        qsizetype length = (nl ? nl - data : size) - pos;
        if (length > 0 && data[pos + length - 1] == '\r')
            --length;
        ++lineNo;
        const char* line = data + pos;
        const bool continuation = length > 0 && (line[0] == ' ' || line[0] == '\t');
        // A folded line counts as one: the leading blank of a continuation is not part of the
        // value, so lines of 75 and 75 bytes give 75 + 74 = 149. The limit therefore holds for the
        // joined line and not just for each physical one.
        unfolded = continuation ? unfolded + length - 1 : length;
        if (unfolded > kICalendarMaxLine) {
            error = QStringLiteral("line %1 is longer than %2 KiB")
                        .arg(lineNo)
                        .arg(kICalendarMaxLine / 1024);
            return false;
        }
        const qsizetype lineBegin = pos;
        pos = next;
        // Continuations are skipped before the BEGIN and END tests, so a folded description that
        // happens to contain "END:VEVENT" cannot close a component.
        if (continuation || length == 0)
            continue;
        qsizetype after = 0;
        if (StartsWithName(line, length, "BEGIN:", after)) {
            const QByteArray name = QByteArray(line + after, length - after).trimmed().toUpper();
            // VCALENDAR is the one component allowed at the outermost level; the size tests below
            // depend on that.
            if (stack.empty() && name != "VCALENDAR") {
                error = QStringLiteral("line %1: %2 outside a VCALENDAR")
                            .arg(lineNo)
                            .arg(QString::fromUtf8(name));
                return false;
            }
            sawCalendar = true;
            stack.push_back(name);
            if (int(stack.size()) > kICalendarMaxDepth) {
                error = QStringLiteral("line %1: components nested deeper than %2")
                            .arg(lineNo)
                            .arg(kICalendarMaxDepth);
                return false;
            }
            if (stack.size() == 2)
                pieceBegin = lineBegin;
        } else if (StartsWithName(line, length, "END:", after)) {
            const QByteArray name = QByteArray(line + after, length - after).trimmed().toUpper();
            // Closing must mirror opening exactly. Both names were trimmed and upper-cased, so
            // "end:vevent" closes "BEGIN:VEVENT".
            if (stack.empty() || stack.back() != name) {
                error = QStringLiteral("line %1: END:%2 does not close %3")
                            .arg(lineNo)
                            .arg(QString::fromUtf8(name), stack.empty()
                                                              ? QStringLiteral("anything")
                                                              : QString::fromUtf8(stack.back()));
                return false;
            }
            // Tested before the pop, while the closing component still counts: at size 2 it sits
            // directly in a calendar and its piece is complete. Deeper ones were already covered
            // by the range of the piece around them.
            if (stack.size() == 2)
                pieces.push_back({name, pieceBegin, next});
            stack.pop_back();
        } else if (stack.size() == 1) {
            // A property name ends at ':' or, when parameters follow, at ';'. "METHOD:PUBLISH"
            // thus counts as METHOD. VERSION, PRODID and CALSCALE are not reported as left out.
            qsizetype nameEnd = 0;
            while (nameEnd < length && line[nameEnd] != ':' && line[nameEnd] != ';')
                ++nameEnd;
            const QByteArray prop = QByteArray(line, nameEnd).toUpper();
            if (prop != "VERSION" && prop != "PRODID" && prop != "CALSCALE")
                ++dropped[QString::fromUtf8(prop)];
        }
    }
    if (!sawCalendar) {
        error = QStringLiteral("the file holds no calendar (no BEGIN:VCALENDAR)");
        return false;
    }
    // Anything still open at the end means the file was cut off, and it is refused as a whole
    // instead of importing the part that arrived.
    if (!stack.empty()) {
        error = QStringLiteral("the file ends inside %1: it is truncated")
                    .arg(QString::fromUtf8(stack.back()));
        return false;
    }
    return true;
}

// The zone a calendar names in its X-WR-TIMEZONE line before its first component; empty
// without one.
QByteArray CalendarZoneName(const QByteArray& text, const std::vector<CPiece>& pieces) {
    const qsizetype end = pieces.empty() ? text.size() : pieces.front().begin;
    for (qsizetype pos = 0; pos < end;) {
        qsizetype next = text.indexOf('\n', pos);
        next = next < 0 || next > end ? end : next + 1;
        const QByteArray line = text.mid(pos, next - pos).trimmed();
        pos = next;
        qsizetype after = 0;
        if (!StartsWithName(line.constData(), line.size(), "X-WR-TIMEZONE", after) ||
            (line.size() > after && line[after] != ':' && line[after] != ';'))
            continue;
        const qsizetype colon = line.indexOf(':', after);
        return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// ---- Times ----

// The zone that a VTIMEZONE (its text, from `begin` to `end`) describes; null when it describes
// none.
icaltimezone* BuildZone(const char* text, qsizetype begin, qsizetype end, std::string& line) {
    icalcomponent* vtimezone = ParseComponent(text, begin, end, line);
    if (!vtimezone)
        return nullptr;
    icaltimezone* zone = icaltimezone_new();
    if (!icaltimezone_set_component(zone, vtimezone)) {
        icaltimezone_free(zone, 1);
        icalcomponent_free(vtimezone);
        return nullptr;
    }
    return zone;
}

} // namespace

// The zones built, by the text of their VTIMEZONE. Up to kCapacity of them: a calendar beyond
// that builds its own (the resources of a sync have a few between them).
struct CICalendarZones::CTable {
    static constexpr size_t kCapacity = 64;
    std::unordered_map<QByteArray, icaltimezone*> zones;
    ~CTable() {
        for (auto& [text, zone] : zones)
            icaltimezone_free(zone, 1);
    }
    icaltimezone* Find(const QByteArray& vtimezone) const {
        const auto it = zones.find(vtimezone);
        return it == zones.end() ? nullptr : it->second;
    }
    // Takes `zone` (built from `vtimezone`, new here) over; false when the table is full.
    bool Keep(const QByteArray& vtimezone, icaltimezone* zone) {
        if (zones.size() >= kCapacity)
            return false;
        zones.emplace(vtimezone, zone);
        return true;
    }
};

CICalendarZones::CICalendarZones() : m_table(std::make_unique<CTable>()) {}

CICalendarZones::~CICalendarZones() = default;

namespace {

class CZones {
public:
    // `shared`, when given, outlives this object.
    explicit CZones(CICalendarZones* shared) : m_shared(shared ? &shared->Table() : nullptr) {}
    ~CZones() {
        for (icaltimezone* zone : m_own)
            icaltimezone_free(zone, 1);
    }
    CZones(const CZones&) = delete;
    CZones& operator=(const CZones&) = delete;
    // The VTIMEZONE of `text` from `begin` to `end`: the first zone of each name counts.
    void Add(const QByteArray& text, qsizetype begin, qsizetype end, std::string& line) {
        const QByteArray vtimezone = m_shared ? text.mid(begin, end - begin) : QByteArray();
        icaltimezone* zone = m_shared ? m_shared->Find(vtimezone) : nullptr;
        if (!zone) {
            zone = BuildZone(text.constData(), begin, end, line);
            if (!zone)
                return;
            if (!m_shared || !m_shared->Keep(vtimezone, zone))
                m_own.push_back(zone);
        }
        const char* id = icaltimezone_get_tzid(zone);
        if (id && !m_byName.count(id))
            m_byName.emplace(id, zone);
    }
    // The file's zone of that name, else the system's (by its location, or the location that
    // a Windows zone name such as "W. Europe Standard Time" stands for); null when neither
    // knows it.
    icaltimezone* Find(const char* tzid) const {
        const auto it = m_byName.find(tzid);
        if (it != m_byName.end())
            return it->second;
        if (icaltimezone* z = icaltimezone_get_builtin_timezone_from_tzid(tzid))
            return z;
        if (icaltimezone* z = icaltimezone_get_builtin_timezone(tzid))
            return z;
        const QByteArray location = QTimeZone::windowsIdToDefaultIanaId(QByteArray(tzid));
        return location.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(location.constData());
    }
    // The zone that the calendar names for itself (X-WR-TIMEZONE), which web calendars mean
    // for their floating times; null when it names none or none known.
    void SetCalendarZone(const QByteArray& tzid) { m_calendarZone = tzid; }
    icaltimezone* CalendarZone() const {
        return m_calendarZone.isEmpty() ? nullptr : Find(m_calendarZone.constData());
    }

private:
    CICalendarZones::CTable* m_shared;
    std::vector<icaltimezone*> m_own;            // built for this file alone
    std::map<QByteArray, icaltimezone*> m_byName; // by TZID
    QByteArray m_calendarZone;
};

// One DTSTART, DUE, DTEND, RECURRENCE-ID or EXDATE value.
struct CWhen {
    // False for a property that is absent and also for one whose value is null or invalid; the
    // other fields are then left at their defaults.
    bool present = false;
    bool isDate = false;
    icaltimetype raw{};           // as in the file
    icaltimezone* zone = nullptr; // the zone of a local time with TZID; null for floating
    bool utc = false;
};

CWhen WhenOf(icalproperty* p, icaltimetype t, const CZones& zones) {
    CWhen w;
    if (!p || icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return w;
    w.present = true;
    w.raw = t;
    w.isDate = t.is_date;
    w.utc = icaltime_is_utc(t);
    if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
        if (const char* id = icalparameter_get_tzid(tz))
            w.zone = zones.Find(id);
    // A floating time, or one in a zone nobody knows: the calendar's own zone when it names
    // one, else local time.
    if (!w.zone && !w.utc && !w.isDate)
        w.zone = zones.CalendarZone();
    return w;
}

// The local moment of a time: zone, UTC, or floating (local). False beyond stored moments.
bool MomentOf(const icaltimetype& t, icaltimezone* zone, bool utc, CTimeStamp& out) {
    // The window is a year wider on both sides because a zone can carry a time across New Year: 31
    // December 1969, 20:00 in New York is 01:00 UTC on 1 January 1970, second 3600, and is
    // accepted. The test on the seconds below draws the exact border.
    if (t.year < kFirstYear - 1 || t.year > kLastYear + 1)
        return false;
    int64_t seconds = 0;
    if (zone || utc) {
        seconds = icaltime_as_timet_with_zone(t, zone ? zone : icaltimezone_get_utc_timezone());
    } else {
        // A floating time has no zone of its own, so its fields are taken as this computer's local
        // time.
        const CTimeStamp local(t.year, t.month, t.day, t.hour, t.minute, t.second);
        seconds = local.GetTime();
    }
    // Zero is refused too, because a time stamp of 0 stands for "no date" throughout this reader.
    if (seconds <= 0 || seconds > INT32_MAX)
        return false;
    out = CTimeStamp(static_cast<int32_t>(seconds));
    return true;
}

// A date without a time becomes noon of that day with no zone conversion. It names the same
// calendar day everywhere, and converting it could move it to a neighbouring day.
bool MomentOf(const CWhen& w, CTimeStamp& out) {
    if (w.isDate) {
        if (w.raw.year < kFirstYear || w.raw.year > kLastYear)
            return false;
        out = NoonOf(CDay{w.raw.year, w.raw.month, w.raw.day});
        return out.GetTime() > 0;
    }
    return MomentOf(w.raw, w.zone, w.utc, out);
}

// The moments of times as MomentOf gives them, remembered: the events of a calendar start and
// end at the same few thousand times, and each conversion in a zone asks libical (which takes a
// lock shared by all threads). Dates are not remembered: they cost nothing.
class CMoments {
public:
    bool Of(const CWhen& w, CTimeStamp& out) {
        const icaltimetype& t = w.raw;
        if (w.isDate || t.year < 0 || t.year > 0xFFFF)
            return MomentOf(w, out);
        for (const int v : {t.month, t.day, t.hour, t.minute, t.second})
            if (v < 0 || v > 0xFF)
                return MomentOf(w, out);
        const CKey key{w.zone, w.utc,
                       uint64_t(t.year) << 40 | uint64_t(t.month) << 32 | uint64_t(t.day) << 24 |
                           uint64_t(t.hour) << 16 | uint64_t(t.minute) << 8 | uint64_t(t.second)};
        auto known = m_known.find(key);
        if (known == m_known.end()) {
            CTimeStamp moment;
            const bool valid = MomentOf(w, moment); // leaves `moment` as it is when false
            if (m_known.size() >= kCapacity)
                m_known.clear();
            known = m_known.emplace(key, CKnown{moment, valid}).first;
        }
        if (known->second.valid)
            out = known->second.moment;
        return known->second.valid;
    }

private:
    static constexpr size_t kCapacity = 65536;
    struct CKey {
        const icaltimezone* zone;
        bool utc;
        uint64_t time; // year, month, day, hour, minute, second
        bool operator==(const CKey&) const = default;
    };
    struct CKeyHash {
        size_t operator()(const CKey& k) const {
            return std::hash<uint64_t>()(k.time) ^ std::hash<const void*>()(k.zone) ^ size_t(k.utc);
        }
    };
    struct CKnown {
        CTimeStamp moment;
        bool valid;
    };
    std::unordered_map<CKey, CKnown, CKeyHash> m_known;
};

// ---- One component ----

// The flag with which a desktop calendar marks an event of whole days that it writes with
// times at midnight.
inline constexpr const char* kAllDay = "X-MICROSOFT-CDO-ALLDAYEVENT";
bool IsAllDayFlag(const char* name) {
    return qstricmp(name, kAllDay) == 0;
}

// A time at midnight as the date of its day, for an event flagged as of whole days.
void AsDate(CWhen& w) {
    if (!w.present || w.isDate || w.utc || w.raw.hour || w.raw.minute || w.raw.second)
        return;
    w.raw.is_date = 1;
    w.isDate = true;
    w.zone = nullptr;
}

// Our own properties of the component being read, and the all-day flag, found in one walk over
// its properties.
class CXValues {
public:
    void Read(icalcomponent* c) {
        m_values.clear();
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
            const char* n = icalproperty_get_x_name(p);
            if (n && (qstrnicmp(n, "X-KALVORY-", 10) == 0 || IsAllDayFlag(n))) {
                const char* v = icalproperty_get_x(p);
                m_values.emplace_back(QByteArray(n).toUpper(), QByteArray(v ? v : ""));
            }
        }
    }
    QByteArray Value(const char* name) const {
        for (const auto& [n, v] : m_values)
            if (n == name)
                return v;
        return QByteArray();
    }

private:
    std::vector<std::pair<QByteArray, QByteArray>> m_values;
};

// Numbers separated by ';'; false unless exactly `n` of them.
bool ReadNumbers(const QByteArray& text, std::vector<int64_t>& out, size_t n) {
    // "61200;43200" passes for n = 2, while "61200;" fails because its second part is empty. On
    // false, `out` may hold a part of the numbers, so callers use it only after true.
    out.clear();
    if (text.isEmpty())
        return false;
    for (const QByteArray& part : text.split(';')) {
        bool ok = false;
        out.push_back(part.trimmed().toLongLong(&ok));
        if (!ok)
            return false;
    }
    return out.size() == n;
}

// Numbers from the file may be of any size, and a plain cast would wrap them. This pins them to
// the nearest limit instead: 5000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The properties an event or a to-do item is read from, or that describe the component rather
// than the item (UID, DTSTAMP, SEQUENCE, CREATED, LAST-MODIFIED); every other one is counted.
bool IsHandled(icalproperty_kind kind, bool todo) {
    switch (kind) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_SEQUENCE_PROPERTY:
    case ICAL_CREATED_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DESCRIPTION_PROPERTY:
    case ICAL_CATEGORIES_PROPERTY:
    case ICAL_PRIORITY_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DTEND_PROPERTY:
    case ICAL_DURATION_PROPERTY:
    case ICAL_DUE_PROPERTY:
    case ICAL_COMPLETED_PROPERTY:
    case ICAL_RRULE_PROPERTY:
    case ICAL_EXDATE_PROPERTY:
    case ICAL_RDATE_PROPERTY:
    case ICAL_RECURRENCEID_PROPERTY:
        return true;
    case ICAL_STATUS_PROPERTY:
        return todo; // an event's STATUS (tentative, cancelled) has no place in an item
    default:
        return false;
    }
}

// The counterpart of IsHandled for an alarm. Just the trigger is used; the action, texts and UID
// are passed over without being counted as a loss.
bool IsHandledInAlarm(icalproperty_kind kind) {
    return kind == ICAL_ACTION_PROPERTY || kind == ICAL_TRIGGER_PROPERTY ||
           kind == ICAL_DESCRIPTION_PROPERTY || kind == ICAL_UID_PROPERTY ||
           kind == ICAL_SUMMARY_PROPERTY;
}

struct CComponent {
    std::unique_ptr<CToDoItem> item;
    QByteArray uid;
    CWhen start; // DTSTART (a VTODO's DUE when it has no DTSTART)
    CWhen recurrenceId;
    bool cancelled = false; // an instance of a series that is cancelled (STATUS:CANCELLED)
    std::unique_ptr<icalrecurrencetype> rule; // on the heap: the record is some kilobytes
    QByteArray rscale; // the text rule->rscale points to: the component's own goes with it
    std::vector<CWhen> exdates;
    std::vector<CWhen> rdates;
    bool IsSeries() const { return rule || !rdates.empty(); }
    bool ownRule = false; // X-KALVORY-RULE was read
    int64_t alarmOffset = 0;
    bool hasAlarmOffset = false; // reminder moment minus start moment
    int spanDays = 1;            // an all-day event's days
    bool earlyStart = false;     // a series whose start lies before stored dates
    QString error;               // why no item could be made of it
};

// Reads components into items, with its own counts of what it left out: one for each thread
// that reads.
class CComponentReader {
public:
    explicit CComponentReader(const CZones& zones) : m_zones(zones) {}
    // False, with Error(), for a component that no item can be made of.
    bool Component(icalcomponent* c, bool todo, CComponent& out);
    const QString& Error() const { return m_error; }
    const std::map<QString, int>& Dropped() const { return m_dropped; }
    const std::unordered_map<int, int>& DroppedKinds() const { return m_droppedKinds; }
    // Adds what the parse of the component just read left out.
    void CountLeftOut(const CLeftOut& leftOut) {
        for (size_t k = 0; k < leftOut.counts.size(); ++k)
            if (leftOut.counts[k])
                m_droppedKinds[CLeftOut::kKinds[k]] += leftOut.counts[k];
    }

private:
    void ReadAlarm(icalcomponent* c, CToDoItem& item, CTimeStamp startMoment, CTimeStamp endMoment,
                   CComponent& comp);
    void CountDropped(icalcomponent* c, const std::function<bool(icalproperty_kind)>& handled);
    bool Fail(const QString& what, const QString& why) {
        m_error = what.isEmpty() ? why : QStringLiteral("%1: %2").arg(what, why);
        return false;
    }

    const CZones& m_zones;
    CMoments m_moments;
    CXValues m_x; // of the component being read
    std::map<QString, int> m_dropped;
    std::unordered_map<int, int> m_droppedKinds; // properties left out, by kind
    QString m_error;
};

class CReader {
public:
    // `listKeys` (the keys of the list the items go into) outlives the reader.
    CReader(const std::unordered_set<int32_t>& listKeys, CICalendarRead& out,
            CICalendarZones* zones)
        : m_out(out), m_zones(zones), m_listKeys(listKeys) {}
    bool Read(const QByteArray& text, const std::vector<CPiece>& pieces);
    void SetCalendarZone(const QByteArray& tzid) { m_zones.SetCalendarZone(tzid); }
    bool KnowsCalendarZone() const { return m_zones.CalendarZone() != nullptr; }

private:
    bool ReadPieces(const QByteArray& text, const std::vector<CPiece>& pieces);
    bool Place(std::vector<CComponent>& comps);
    bool Series(CComponent& master, std::vector<CComponent*>& overrides,
                std::vector<std::unique_ptr<CToDoItem>>& made);
    bool OwnSeries(CComponent& master, std::vector<std::unique_ptr<CToDoItem>>& made);
    bool ExpressibleSeries(CComponent& master, uint16_t word,
                           std::vector<std::unique_ptr<CToDoItem>>& made);
    bool ExpandedSeries(CComponent& master, std::vector<std::unique_ptr<CToDoItem>>& made);
    CTimeStamp NewKey(CTimeStamp t);
    CTimeStamp RuleEnd(const CComponent& master);
    bool Fail(const QString& what, const QString& why) {
        m_out.error = what.isEmpty() ? why : QStringLiteral("%1: %2").arg(what, why);
        return false;
    }

    // Takes one step of a rule's expansion from the file's budget; false once it is spent.
    bool Step() { return m_stepsLeft-- > 0; }

    CICalendarRead& m_out;
    CZones m_zones;
    int64_t m_stepsLeft = kIterationBudget;
    const std::unordered_set<int32_t>& m_listKeys;
    std::unordered_set<int32_t> m_keys; // given to this file's items
    std::unordered_map<int32_t, int32_t> m_nextFree; // moment asked -> the key it last got
    std::unordered_map<int, int> m_droppedKinds;     // properties left out, by kind
};

CTimeStamp CReader::NewKey(CTimeStamp t) {
    // Many events start at the same moment: the search goes on where the last one for that
    // moment ended.
    const int32_t wanted = t.GetTime();
    const auto hint = m_nextFree.find(wanted);
    int32_t key = hint != m_nextFree.end() ? hint->second : wanted;
    while ((m_listKeys.count(key) || m_keys.count(key)) && key < INT32_MAX)
        ++key;
    m_keys.insert(key);
    m_nextFree[wanted] = key;
    return CTimeStamp(key);
}

void CComponentReader::CountDropped(icalcomponent* c,
                                    const std::function<bool(icalproperty_kind)>& handled) {
    // Asked before the walk: asking moves the component's one iterator over its properties.
    const bool instance = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(p);
        if (handled(kind))
            continue;
        // A confirmed event is what every item is; a to-do's percentage is only lost between
        // nothing and all done.
        if (kind == ICAL_STATUS_PROPERTY && icalproperty_get_status(p) == ICAL_STATUS_CONFIRMED)
            continue;
        // A cancelled instance of a series is one that is not there.
        if (kind == ICAL_STATUS_PROPERTY && icalproperty_get_status(p) == ICAL_STATUS_CANCELLED &&
            instance)
            continue;
        if (kind == ICAL_PERCENTCOMPLETE_PROPERTY && (icalproperty_get_percentcomplete(p) <= 0 ||
                                                      icalproperty_get_percentcomplete(p) >= 100))
            continue;
        QByteArray name;
        if (kind == ICAL_X_PROPERTY) {
            const char* x = icalproperty_get_x_name(p);
            name = QByteArray(x ? x : "X-").toUpper();
            if (name.startsWith("X-KALVORY-") || name == "X-WR-ALARMUID" || name == kAllDay)
                continue;
        } else if (kind == ICAL_XLICERROR_PROPERTY) {
            // Web calendars write empty values ("LOCATION:"), which libical turns into an
            // error: nothing was there to lose.
            const char* text = icalproperty_get_xlicerror(p);
            if (text && std::strncmp(text, "No value for ", 13) == 0)
                continue;
            name = "unreadable line";
        } else {
            ++m_droppedKinds[kind]; // named once at the end: naming each one costs
            continue;
        }
        ++m_dropped[QString::fromUtf8(name)];
    }
}

void CComponentReader::ReadAlarm(icalcomponent* c, CToDoItem& item, CTimeStamp startMoment,
                                 CTimeStamp endMoment, CComponent& comp) {
    // An item has one reminder: of the alarms that show or sound, the first to ring; else the
    // first of the others (an e-mail, a procedure) to ring. An alarm that does nothing
    // (ACTION:NONE, which some programs write as a placeholder) is none, and one of an action
    // nobody knows is left out.
    struct CAlarm {
        icalcomponent* alarm = nullptr;
        int rank = 0; // 0 shows or sounds, 1 anything else
        CTimeStamp moment;
        int64_t offset = 0; // moment minus start, when there is a start
    };
    std::optional<CAlarm> best;
    int others = 0;
    for (icalcomponent* a = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); a;
         a = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(a) != ICAL_VALARM_COMPONENT) {
            ++m_dropped[QString::fromUtf8(icalcomponent_kind_to_string(icalcomponent_isa(a)))];
            continue;
        }
        icalproperty* trig = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        icalproperty* act = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY);
        const icalproperty_action action = act ? icalproperty_get_action(act) : ICAL_ACTION_NONE;
        // libical reads ACTION:NONE as an action of its own name.
        const char* actionName = act ? icalproperty_get_value_as_string(act) : nullptr;
        if (act && (action == ICAL_ACTION_NONE ||
                    (actionName && qstricmp(actionName, "NONE") == 0)))
            continue; // rings nowhere: nothing is lost
        ++others;
        if (!trig || (act && action == ICAL_ACTION_X))
            continue;
        CAlarm found{a, action == ICAL_ACTION_DISPLAY || action == ICAL_ACTION_AUDIO ? 0 : 1};
        const icaltriggertype t = icalproperty_get_trigger(trig);
        if (!icaltime_is_null_time(t.time)) {
            if (!m_moments.Of(WhenOf(trig, t.time, m_zones), found.moment))
                continue;
            found.offset = int64_t(found.moment.GetTime()) - startMoment.GetTime();
        } else {
            icalparameter* rel = icalproperty_get_first_parameter(trig, ICAL_RELATED_PARAMETER);
            const bool toEnd = rel && icalparameter_get_related(rel) == ICAL_RELATED_END;
            const CTimeStamp base = toEnd ? endMoment : startMoment;
            if (base.GetTime() <= 0)
                continue;
            found.offset = int64_t(base.GetTime()) - startMoment.GetTime() +
                           icaldurationtype_as_int(t.duration);
            found.moment =
                CTimeStamp(Clamp32(int64_t(base.GetTime()) + icaldurationtype_as_int(t.duration)));
        }
        if (!best || found.rank < best->rank ||
            (found.rank == best->rank && found.moment < best->moment))
            best = found;
    }
    if (!best) {
        if (others > 0)
            m_dropped[QStringLiteral("VALARM")] += others;
        return;
    }
    if (others > 1)
        m_dropped[QStringLiteral("VALARM")] += others - 1;
    if (startMoment.GetTime() > 0) {
        comp.alarmOffset = best->offset;
        comp.hasAlarmOffset = true;
    }
    item.SetReminderAt(1, best->moment);
    CountDropped(best->alarm, IsHandledInAlarm);
}

bool CComponentReader::Component(icalcomponent* c, bool todo, CComponent& out) {
    m_x.Read(c);
    auto item = std::make_unique<CToDoItem>();
    CToDoItem& it = *item;
    it.ClearStatus();
    it.m_wPriority = 0;
    const char* uid = icalcomponent_get_uid(c);
    out.uid = uid ? QByteArray(uid) : QByteArray();
    it.m_szDescription = FromUtf8(icalcomponent_get_summary(c));
    if (icalproperty* d = icalcomponent_get_first_property(c, ICAL_DESCRIPTION_PROPERTY))
        it.m_szDetails = FromUtf8(icalproperty_get_description(d));
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
        const QString k = FromUtf8(icalproperty_get_categories(p));
        if (!k.isEmpty())
            it.m_Keywords.append(k);
    }
    if (const QByteArray raw = m_x.Value(kKeywords); !raw.isEmpty()) {
        QStringList exact = QString::fromUtf8(raw).split(u',');
        for (QString& k : exact)
            k.replace(QStringLiteral("%2C"), QStringLiteral(","))
                .replace(QStringLiteral("%25"), QStringLiteral("%"));
        if (exact.join(u',') == it.m_Keywords.join(u','))
            it.m_Keywords = exact;
    }
    const auto what = [&] {
        return QStringLiteral("%1 \"%2\"")
            .arg(todo ? QStringLiteral("VTODO") : QStringLiteral("VEVENT"),
                 it.m_szDescription.left(60));
    };
    std::vector<int64_t> n;
    const QByteArray rawPriority = m_x.Value(kPriority);
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY)) {
        const int ip = icalproperty_get_priority(p);
        it.m_wPriority = ItemPriority(ip);
        if (ReadNumbers(rawPriority, n, 1) && n[0] >= 0 && n[0] <= 65535 &&
            IcalPriority(uint16_t(n[0])) == ip)
            it.m_wPriority = uint16_t(n[0]);
    }

    // The kind.
    const bool hasKind = ReadNumbers(m_x.Value(kKind), n, 1);
    const int64_t kind = hasKind ? n[0] : -1;
    icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
    icalproperty* due = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY);
    out.start = WhenOf(dtstart, dtstart ? icalproperty_get_dtstart(dtstart) : icaltime_null_time(),
                       m_zones);
    const CWhen dueWhen =
        WhenOf(due, due ? icalproperty_get_due(due) : icaltime_null_time(), m_zones);
    const bool allDay = !todo && m_x.Value(kAllDay).trimmed().toUpper() == "TRUE";
    if (allDay)
        AsDate(out.start);
    const QByteArray command = m_x.Value(kCommand);
    if (todo)
        it.m_wType = ITEM_TODO;
    else if (kind == ITEM_APPLICATION && !command.isEmpty() && out.start.present &&
             !out.start.isDate)
        it.m_wType = ITEM_APPLICATION;
    else
        it.m_wType = out.start.present && out.start.isDate ? ITEM_REMINDER : ITEM_APPOINTMENT;
    if (it.m_wType == ITEM_APPLICATION)
        it.m_szDescription = QString::fromUtf8(command);

    // The due day and time.
    const CWhen& when = todo ? (dueWhen.present ? dueWhen : out.start) : out.start;
    if (todo && !out.start.present)
        out.start = dueWhen;
    CTimeStamp moment;
    const bool dated = when.present;
    if (dated && !m_moments.Of(when, moment) &&
        icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
        // A series that began before stored dates (a birthday of 1965): its instances from
        // today on are what the list gets.
        out.earlyStart = true;
        moment = Today() - CTimeInterval(kNoonSeconds) +
                 (when.isDate ? CTimeInterval(kNoonSeconds)
                              : CTimeInterval(0, when.raw.hour, when.raw.minute, when.raw.second));
    } else if (dated && !m_moments.Of(when, moment))
        return Fail(what(), QStringLiteral("a date outside %1 to %2 (%3)")
                                .arg(kFirstYear)
                                .arg(kLastYear)
                                .arg(QString::fromLatin1(icaltime_as_ical_string(when.raw))));
    if (dated) {
        it.m_DueDate = DateAtNoon(moment);
        // A to-do's DUE with a time gives its day: ToDo Items have no time of their own.
        it.m_DueTime = when.isDate || todo ? CTimeInterval(kNoonSeconds) : TimeOfDay(moment);
    } else {
        it.m_DueDate = Today();
        it.m_DueTime = CTimeInterval(kNoonSeconds);
        if (todo)
            it.SetUndated(1);
    }
    if (ReadNumbers(m_x.Value(kDue), n, 2)) {
        CToDoItem exact(it);
        exact.m_DueDate = CTimeStamp(Clamp32(n[0]));
        exact.m_DueTime = CTimeInterval(Clamp32(n[1]));
        const bool same = !dated        ? true
                          : when.isDate ? SameDay(exact.m_DueDate, it.m_DueDate)
                                        : ShownStart(exact) == moment;
        if (same) {
            it.m_DueDate = exact.m_DueDate;
            it.m_DueTime = exact.m_DueTime;
        }
    }
    // The length.
    CTimeStamp endMoment;
    if (!todo) {
        int64_t length = 0;
        if (icalproperty* d = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
            length = icaldurationtype_as_int(icalproperty_get_duration(d));
        } else if (icalproperty* e = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
            CWhen end = WhenOf(e, icalproperty_get_dtend(e), m_zones);
            if (allDay && out.start.isDate)
                AsDate(end);
            CTimeStamp endAt;
            if (end.present && m_moments.Of(end, endAt) && dated)
                length = int64_t(endAt.GetTime()) - moment.GetTime();
        }
        if (it.m_wType == ITEM_REMINDER) {
            out.spanDays = std::max<int>(1, int(std::llround(double(length) / 86400.0)));
        } else {
            length = std::max<int64_t>(length, 0); // an end before the start: no length
            it.m_Duration = CTimeInterval(Clamp32(length));
            endMoment = CTimeStamp(Clamp32(int64_t(moment.GetTime()) + length));
        }
    } else if (dueWhen.present) {
        m_moments.Of(dueWhen, endMoment);
    }

    // Status and done date.
    if (ReadNumbers(m_x.Value(kStatus), n, 1))
        it.m_Status = static_cast<int16_t>(n[0] & STATUS_KEPT_ON_LOAD);
    if (todo) {
        it.SetUndated(!dated);
        icalproperty* st = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY);
        icalproperty* cp = icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
        icalproperty* pc = icalcomponent_get_first_property(c, ICAL_PERCENTCOMPLETE_PROPERTY);
        const icalproperty_status status = st ? icalproperty_get_status(st) : ICAL_STATUS_NONE;
        // Done when completed or cancelled (nothing is left to do either way); without a
        // status, a completion moment or 100 percent says so.
        const bool completed =
            status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED ||
            (status == ICAL_STATUS_NONE &&
             (cp || (pc && icalproperty_get_percentcomplete(pc) >= 100)));
        it.m_Status = static_cast<int16_t>(completed ? it.m_Status | STATUS_DONE
                                                     : it.m_Status & ~STATUS_DONE);
        CTimeStamp doneAt;
        if (cp && m_moments.Of(WhenOf(cp, icalproperty_get_completed(cp), m_zones), doneAt))
            it.m_DoneDate = DateAtNoon(doneAt);
        else if (completed)
            it.m_DoneDate = it.m_DueDate;
        if (ReadNumbers(m_x.Value(kDone), n, 1) &&
            (!cp || SameDay(CTimeStamp(Clamp32(n[0])), it.m_DoneDate)))
            it.m_DoneDate = CTimeStamp(Clamp32(n[0]));
        if (!completed && !cp && !ReadNumbers(m_x.Value(kDone), n, 1))
            it.m_DoneDate = CTimeStamp(0);
    } else if (ReadNumbers(m_x.Value(kDone), n, 1)) {
        it.m_DoneDate = CTimeStamp(Clamp32(n[0]));
    }

    // The reminder: the alarm, with the stored values when they stand for the same moment.
    it.SetReminderAt(0, CTimeStamp(0));
    // A to-do's alarm is relative to its DTSTART (else its DUE), at the time they give.
    CTimeStamp todoStart;
    if (todo && out.start.present && m_moments.Of(out.start, todoStart) && out.start.isDate)
        todoStart = todoStart - CTimeInterval(kNoonSeconds);
    const CTimeStamp startMoment = it.m_wType == ITEM_REMINDER
                                       ? it.GetNoonDate() - CTimeInterval(kNoonSeconds)
                                   : todo  ? todoStart
                                   : dated ? ShownStart(it)
                                           : CTimeStamp(0);
    if (it.m_wType == ITEM_REMINDER)
        endMoment = startMoment + CTimeInterval(86400);
    ReadAlarm(c, it, startMoment, endMoment, out);
    if (ReadNumbers(m_x.Value(kRemind), n, 3)) {
        CToDoItem exact(it);
        exact.m_fRemind = static_cast<int16_t>(n[0]);
        exact.m_RemindDate = CTimeStamp(Clamp32(n[1]));
        exact.m_RemindTime = CTimeInterval(Clamp32(n[2]));
        const bool exactHas =
            exact.m_fRemind && exact.m_RemindTime.GetTotalSeconds() != -1 &&
            !(exact.m_RemindDate.GetTime() == 0 && exact.m_RemindTime.GetTotalSeconds() == 0);
        const auto momentOf = [](const CToDoItem& i) {
            return i.GetReminderDay() - CTimeInterval(kNoonSeconds) + i.m_RemindTime;
        };
        if (exactHas == bool(it.m_fRemind) && (!exactHas || momentOf(exact) == momentOf(it))) {
            it.m_fRemind = exact.m_fRemind;
            it.m_RemindDate = exact.m_RemindDate;
            it.m_RemindTime = exact.m_RemindTime;
        }
    }

    // What only this program reads.
    if (ReadNumbers(m_x.Value(kCreated), n, 1))
        it.m_CreationDateTime = CTimeStamp(Clamp32(n[0]));
    else
        it.m_CreationDateTime = CTimeStamp(0);
    if (ReadNumbers(m_x.Value(kChainId), n, 1))
        it.m_wChainID = static_cast<uint16_t>(n[0]);
    if (ReadNumbers(m_x.Value(kRule), n, 4)) {
        it.m_fRecurring = static_cast<int16_t>(n[0]);
        it.m_RecurringLayout = static_cast<uint16_t>(n[1]);
        it.m_StartRecurringDate = CTimeStamp(Clamp32(n[2]));
        it.m_EndRecurringDate = CTimeStamp(Clamp32(n[3]));
        out.ownRule = true;
    }
    if (ReadNumbers(m_x.Value(kRemindByPage), n, 1))
        it.m_fRemindByPage = static_cast<int16_t>(n[0]);
    it.SetPagerID(QString::fromUtf8(m_x.Value(kPagerId)));
    it.SetPagerAccess(QString::fromUtf8(m_x.Value(kPagerAccess)));
    it.SetEmailTo(QString::fromUtf8(m_x.Value(kEmailTo)));

    // The series.
    if (icalproperty* r = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)) {
        out.rule = std::make_unique<icalrecurrencetype>(icalproperty_get_rrule(r));
        if (out.rule->rscale) {
            out.rscale = QByteArray(out.rule->rscale);
            out.rule->rscale = out.rscale.data();
        }
        if (icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY))
            ++m_dropped[QStringLiteral("RRULE")];
    }
    if (icalproperty* r = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
        out.recurrenceId = WhenOf(r, icalproperty_get_recurrenceid(r), m_zones);
    if (out.recurrenceId.present)
        if (icalproperty* st = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY))
            out.cancelled = icalproperty_get_status(st) == ICAL_STATUS_CANCELLED;
    for (icalproperty* e = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); e;
         e = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY))
        out.exdates.push_back(WhenOf(e, icalproperty_get_exdate(e), m_zones));
    if (allDay && out.start.isDate) {
        AsDate(out.recurrenceId);
        for (CWhen& e : out.exdates)
            AsDate(e);
    }
    for (icalproperty* r = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); r;
         r = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype v = icalproperty_get_rdate(r);
        out.rdates.push_back(
            WhenOf(r, icaltime_is_null_time(v.time) ? v.period.start : v.time, m_zones));
    }

    CountDropped(c, [todo](icalproperty_kind kind) { return IsHandled(kind, todo); });
    out.item = std::move(item);
    return true;
}

// What EXDATE and RECURRENCE-ID values name: a day (a date) or a start (a time).
struct CInstanceKeys {
    // Days are compared by calendar day and starts by the exact second. An EXDATE given as a date
    // therefore removes an instance at whatever time it starts, while a timed one needs the same
    // start.
    std::unordered_set<int32_t> days;
    std::unordered_set<int32_t> starts;

    void Add(const CWhen& w) {
        CTimeStamp t;
        if (!w.present || !MomentOf(w, t))
            return;
        (w.isDate ? days : starts).insert(w.isDate ? LocalDayKey(t) : t.GetTime());
    }
    bool Holds(const CToDoItem& instance) const {
        return days.count(LocalDayKey(instance.GetNoonDate())) ||
               starts.count(ShownStart(instance).GetTime());
    }
};

// Drops the instances that EXDATE names and puts each override in place of its instance.
void ApplyChanges(const CComponent& master, std::vector<CComponent*>& overrides,
                  std::vector<std::unique_ptr<CToDoItem>>& made) {
    CInstanceKeys excluded;
    for (const CWhen& e : master.exdates)
        excluded.Add(e);
    std::vector<std::unique_ptr<CToDoItem>> kept;
    for (auto& item : made)
        if (!excluded.Holds(*item))
            kept.push_back(std::move(item));
    made = std::move(kept);
    if (overrides.empty())
        return;
    std::unordered_map<int32_t, CComponent*> byDay, byStart;
    for (CComponent* o : overrides) {
        CTimeStamp t;
        if (o->recurrenceId.present && MomentOf(o->recurrenceId, t))
            (o->recurrenceId.isDate ? byDay : byStart)
                .emplace(o->recurrenceId.isDate ? LocalDayKey(t) : t.GetTime(), o);
    }
    for (auto& item : made) {
        const auto atStart = byStart.find(ShownStart(*item).GetTime());
        const auto onDay = byDay.find(LocalDayKey(item->GetNoonDate()));
        CComponent* o = atStart != byStart.end() ? atStart->second
                        : onDay != byDay.end()   ? onDay->second
                                                 : nullptr;
        if (!o || !o->item)
            continue;
        if (o->cancelled) {
            item.reset();
            continue;
        }
        CToDoItem& changed = *o->item;
        if (changed.m_CreationDateTime.GetTime() == 0) {
            // Written elsewhere: it stays the instance of its chain.
            changed.m_CreationDateTime = item->m_CreationDateTime;
            changed.m_wChainID = item->m_wChainID;
            changed.m_fRecurring = item->m_fRecurring;
            changed.m_RecurringLayout = item->m_RecurringLayout;
            changed.m_StartRecurringDate = item->m_StartRecurringDate;
            changed.m_EndRecurringDate = item->m_EndRecurringDate;
        }
        item = std::move(o->item);
    }
    std::erase(made, nullptr);
}

// Rebuilds a chain from our stored recurrence, but only if it still means the same as the RRULE.
// False leaves `made` untouched and tells Series to go by the RRULE.
bool CReader::OwnSeries(CComponent& master, std::vector<std::unique_ptr<CToDoItem>>& made) {
    const CToDoItem& first = *master.item;
    const std::vector<CTimeStamp> days = OccurrenceDays(first);
    const std::optional<CDay> firstDay = days.empty() ? std::nullopt : LocalDay(days.front());
    const std::optional<CDay> rangeStart = LocalDay(first.m_StartRecurringDate);
    // The stored range must begin its occurrences on the item's own day. If the entry was moved,
    // they no longer match and the stored recurrence is out of date.
    if (!firstDay || !rangeStart || !SameDay(days.front(), first.m_DueDate))
        return false;
    std::optional<icalrecurrencetype> ours = RecurrenceOf(
        first.m_RecurringLayout, *firstDay, int(days.size()), NoonOf(*rangeStart).GetDayOfWeek());
    if (!ours)
        return false;
    icalrecurrencetype theirs = *master.rule;
    // The rule our fields would write is compared with the one in the file as text. The `_r`
    // functions return memory that the caller has to free, and free accepts null if one of them
    // failed.
    char* a = icalrecurrencetype_as_string_r(&theirs);
    char* b = icalrecurrencetype_as_string_r(&*ours);
    const bool same = a && b && std::strcmp(a, b) == 0;
    std::free(a);
    std::free(b);
    if (!same)
        return false;
    master.item->m_DueDate = days.front();
    // PredictedInstance makes the item for each day from the whole list of days and its index.
    for (size_t j = 0; j < days.size(); ++j)
        made.push_back(PredictedInstance(*master.item, days, j));
    return true;
}

// The last day of a rule from `start`: UNTIL, the COUNT-th instance, or none (0).
CTimeStamp CReader::RuleEnd(const CComponent& master) {
    const icalrecurrencetype& rule = *master.rule;
    CTimeStamp end;
    if (!icaltime_is_null_time(rule.until)) {
        CWhen w = master.start;
        w.raw = rule.until;
        w.isDate = rule.until.is_date;
        w.utc = icaltime_is_utc(rule.until);
        // An UNTIL beyond what can be stored, such as 2099, still ends the series: at the last day
        // of 2037.
        if (!MomentOf(w, end))
            end = NoonOf(CDay{kLastYear, 12, 31});
        return DateAtNoon(end);
    }
    if (rule.count <= 0)
        return CTimeStamp(0);
    // COUNT gives no date, so the rule is stepped through to its last instance. A daily rule from
    // 1 March with COUNT=5 yields 1 to 5 March, and the end is 5 March.
    icalrecur_iterator* it = icalrecur_iterator_new(rule, master.start.raw);
    if (!it)
        return CTimeStamp(0);
    icaltimetype last = icaltime_null_time();
    // Step() stands last in the condition, so the file's budget is charged only when another step
    // is really taken. If a limit is hit first, the last instance reached becomes the end.
    for (int i = 0; i < rule.count && i < kMaxIterations && Step(); ++i) {
        const icaltimetype next = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(next) || next.year > kLastYear)
            break;
        last = next;
    }
    icalrecur_iterator_free(it);
    if (icaltime_is_null_time(last))
        return CTimeStamp(0);
    CWhen w = master.start;
    w.raw = last;
    return MomentOf(w, end) ? DateAtNoon(end) : CTimeStamp(0);
}

// For a rule that fits the program's own layout word: the item becomes the template of a chain and
// GenerateOccurrences produces its instances.
bool CReader::ExpressibleSeries(CComponent& master, uint16_t word,
                                std::vector<std::unique_ptr<CToDoItem>>& made) {
    CToDoItem& templ = *master.item;
    templ.m_fRecurring = 1;
    templ.m_RecurringLayout = word;
    templ.m_StartRecurringDate = templ.GetNoonDate();
    CTimeStamp end = RuleEnd(master);
    // A rule without an end gets a year from today, or from its start if that lies ahead.
    if (end.GetTime() == 0)
        end = std::max(templ.m_StartRecurringDate, Today()) + CTimeInterval(kRangeDays, 0, 0, 0);
    templ.m_EndRecurringDate = end;
    templ.m_CreationDateTime = NewKey(templ.GetDueMoment());
    templ.m_wChainID = 0;
    // The instances are generated into a list of their own and moved out from the front, which
    // keeps their order and leaves the user's list alone until the import has succeeded.
    CToDoDoc scratch;
    templ.GenerateOccurrences(scratch);
    while (scratch.GetCount() > 0)
        made.push_back(scratch.TakeItemAt(0));
    return true;
}

bool CReader::ExpandedSeries(CComponent& master, std::vector<std::unique_ptr<CToDoItem>>& made) {
    const CToDoItem& templ = *master.item;
    CTimeStamp from = templ.GetNoonDate(), to = master.rule ? RuleEnd(master) : from;
    std::vector<std::pair<CTimeStamp, bool>> added; // the RDATE instances, whether dates
    for (const CWhen& r : master.rdates) {
        CTimeStamp at;
        if (r.present && MomentOf(r, at)) {
            added.emplace_back(at, r.isDate);
            if (!master.rule)
                to = std::max(to, DateAtNoon(at));
        }
    }
    if (to.GetTime() == 0)
        to = std::max(from, Today()) + CTimeInterval(kRangeDays, 0, 0, 0);
    AdjustRecurrenceRange(Today(), from, to);
    if (to < from)
        to = from + CTimeInterval(kRangeDays, 0, 0, 0);
    const int32_t fromKey = LocalDayKey(from), toKey = LocalDayKey(to);
    const int64_t limit = (int64_t(to.GetTime()) - from.GetTime()) / 86400 + 1;
    std::unordered_set<int32_t> taken; // the moments that have their instance
    // The instance at `at` (a date or a time, as `isDate`); false past the range.
    const auto add = [&](CTimeStamp at, bool isDate) {
        const int32_t key = LocalDayKey(at);
        if (key > toKey)
            return false;
        if (key < fromKey || !taken.insert(at.GetTime()).second)
            return true;
        auto item = std::make_unique<CToDoItem>(templ);
        item->m_DueDate = DateAtNoon(at);
        if (!isDate && templ.m_wType != ITEM_TODO)
            item->m_DueTime = TimeOfDay(at);
        if (master.hasAlarmOffset && item->m_fRemind) {
            const CTimeStamp start = isDate ? item->GetNoonDate() - CTimeInterval(kNoonSeconds)
                                     : templ.m_wType == ITEM_TODO ? at
                                                                  : ShownStart(*item);
            item->SetReminderAt(1,
                                CTimeStamp(Clamp32(int64_t(start.GetTime()) + master.alarmOffset)));
        }
        item->m_CreationDateTime = NewKey(item->GetDueMoment());
        made.push_back(std::move(item));
        return true;
    };
    if (master.rule) {
        icalrecur_iterator* it = icalrecur_iterator_new(*master.rule, master.start.raw);
        if (!it)
            return true;
        bool ended = false; // the rule's instances past the range, or no more of them
        for (int i = 0; i < kMaxIterations && int64_t(made.size()) < limit && Step(); ++i) {
            const icaltimetype next = icalrecur_iterator_next(it);
            ended = icaltime_is_null_time(next) || next.year > kLastYear;
            if (ended)
                break;
            CWhen w = master.start;
            w.raw = next;
            CTimeStamp at;
            if (!MomentOf(w, at))
                continue;
            ended = !add(at, w.isDate);
            if (ended)
                break;
        }
        icalrecur_iterator_free(it);
        // The steps ran out before the rule reached the end of the range (a rule every minute
        // or hour that began years ago): what it holds there is left out, and the person told.
        if (!ended && int64_t(made.size()) < limit)
            ++m_out.dropped[QStringLiteral("RRULE")];
    } else {
        CTimeStamp at;
        if (MomentOf(master.start, at))
            add(at, master.start.isDate);
    }
    for (size_t i = 0; i < added.size() && int64_t(made.size()) < limit; ++i)
        add(added[i].first, added[i].second);
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
        return a->GetDueMoment() < b->GetDueMoment();
    });
    return true;
}

bool CReader::Series(CComponent& master, std::vector<CComponent*>& overrides,
                     std::vector<std::unique_ptr<CToDoItem>>& made) {
    const std::optional<CDay> firstDay = LocalDay(master.item->GetNoonDate());
    if (!firstDay)
        return true;
    // Instances added by RDATE: no rule word holds them.
    const bool ruleOnly = master.rule && master.rdates.empty();
    if (master.earlyStart) {
        master.item->m_fRecurring = 0;
        ExpandedSeries(master, made);
    } else if (!(ruleOnly && master.ownRule && OwnSeries(master, made))) {
        made.clear();
        master.item->m_fRecurring = 0;
        const std::optional<uint16_t> word =
            ruleOnly ? RuleWordOf(*master.rule, *firstDay) : std::nullopt;
        if (word)
            ExpressibleSeries(master, *word, made);
        else
            ExpandedSeries(master, made);
    }
    ApplyChanges(master, overrides, made);
    return true;
}

bool CReader::Place(std::vector<CComponent>& comps) {
    std::unordered_map<QByteArray, size_t> masters;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].IsSeries() && !comps[i].recurrenceId.present && !comps[i].uid.isEmpty())
            masters.emplace(comps[i].uid, i);
    std::unordered_map<size_t, std::vector<CComponent*>> overridesOf;
    std::vector<bool> isOverride(comps.size(), false);
    for (size_t i = 0; i < comps.size(); ++i) {
        if (!comps[i].recurrenceId.present)
            continue;
        const auto m = masters.find(comps[i].uid);
        if (m != masters.end()) {
            overridesOf[m->second].push_back(&comps[i]);
            isOverride[i] = true;
        }
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        CComponent& c = comps[i];
        if (isOverride[i] || c.cancelled)
            continue;
        if (c.IsSeries() && !c.recurrenceId.present) {
            std::vector<std::unique_ptr<CToDoItem>> made;
            Series(c, overridesOf[i], made);
            for (auto& item : made)
                m_out.items.push_back(std::move(item));
            continue;
        }
        CToDoItem& item = *c.item;
        if (item.m_CreationDateTime.GetTime() == 0)
            item.m_CreationDateTime = NewKey(item.GetDueMoment());
        if (c.spanDays > 1 && item.m_wType == ITEM_REMINDER) {
            // An all-day event of several days: one Reminder per day, as a daily chain.
            item.m_fRecurring = 1;
            item.m_RecurringLayout = CRecurrenceRule{CRecurrenceRule::Daily, false, 1}.Encode();
            item.m_StartRecurringDate = item.GetNoonDate();
            item.m_EndRecurringDate =
                item.GetNoonDate() + CTimeInterval(std::min(c.spanDays, 3660) - 1, 0, 0, 0);
            item.m_wChainID = 1;
            const std::vector<CTimeStamp> days = OccurrenceDays(item);
            for (size_t j = 0; j < days.size(); ++j)
                m_out.items.push_back(PredictedInstance(item, days, j));
            continue;
        }
        m_out.items.push_back(std::move(c.item));
    }
    return true;
}

bool CReader::Read(const QByteArray& text, const std::vector<CPiece>& pieces) {
    // As icalparser_parse_string: a malformed line is an error libical notes, never one it
    // stops on.
    const icalerrorstate wasMalformed = icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    const bool read = ReadPieces(text, pieces);
    icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, wasMalformed);
    return read;
}

bool CReader::ReadPieces(const QByteArray& text, const std::vector<CPiece>& pieces) {
    std::string line;
    for (const CPiece& p : pieces)
        if (p.name == "VTIMEZONE")
            m_zones.Add(text, p.begin, p.end, line);
    std::vector<const CPiece*> read;
    for (const CPiece& p : pieces) {
        if (p.name == "VEVENT" || p.name == "VTODO")
            read.push_back(&p);
        else if (p.name != "VTIMEZONE")
            ++m_out.dropped[QString::fromUtf8(p.name)];
    }

    // Each component parsed and read into an item on one of several threads, and freed there
    // at once: what is held is the items, never the parsed calendar.
    enum : char { kLeftOut, kRead, kRefused };
    std::vector<CComponent> comps(read.size());
    std::vector<char> outcome(read.size(), kLeftOut);
    const size_t batches = (read.size() + kBatch - 1) / kBatch;
    const int workers = batches > 1 ? ParseWorkers() : 0;
    std::vector<CComponentReader> readers(size_t(workers) + 1, CComponentReader(m_zones));
    std::vector<std::string> lines(readers.size());
    ForEachBatch(batches, workers, [&](size_t batch, int thread) {
        CComponentReader& reader = readers[size_t(thread)];
        const size_t last = std::min(read.size(), (batch + 1) * kBatch);
        for (size_t i = batch * kBatch; i < last; ++i) {
            const bool todo = read[i]->name == "VTODO";
            // Lines only counted are counted without a parse, once the component is read.
            CLeftOut leftOut;
            ComponentPtr c(ParseComponent(text.constData(), read[i]->begin, read[i]->end,
                                          lines[size_t(thread)], &leftOut));
            icalerror_clear_errno();
            if (!c ||
                icalcomponent_isa(c.get()) != (todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT))
                continue;
            outcome[i] = reader.Component(c.get(), todo, comps[i]) ? kRead : kRefused;
            if (outcome[i] == kRead)
                reader.CountLeftOut(leftOut);
            if (outcome[i] == kRefused)
                comps[i].error = reader.Error();
        }
    });
    size_t kept = 0; // those read, moved to the front in place
    for (size_t i = 0; i < comps.size(); ++i) {
        if (outcome[i] == kRefused) {
            m_out.error = comps[i].error;
            return false;
        }
        if (outcome[i] == kLeftOut)
            ++m_out.dropped[QString::fromUtf8(read[i]->name)];
        else if (kept++ != i)
            comps[kept - 1] = std::move(comps[i]);
    }
    comps.erase(comps.begin() + qsizetype(kept), comps.end());
    for (const CComponentReader& reader : readers) {
        for (const auto& [name, count] : reader.Dropped())
            m_out.dropped[name] += count;
        for (const auto& [kind, count] : reader.DroppedKinds())
            m_droppedKinds[kind] += count;
    }
    Place(comps);
    for (const auto& [kind, count] : m_droppedKinds) {
        const char* name = icalproperty_kind_to_string(static_cast<icalproperty_kind>(kind));
        m_out.dropped[QString::fromUtf8(name ? name : "?")] += count;
    }
    for (const auto& item : m_out.items) {
        const int year = item->GetNoonDate().GetYear();
        if (year < kFirstYear || year > kLastYear)
            return Fail(item->m_szDescription.left(60),
                        QStringLiteral("a date outside %1 to %2").arg(kFirstYear).arg(kLastYear));
    }
    return true;
}

} // namespace

int CICalendarRead::DroppedCount() const {
    int n = 0;
    for (const auto& [name, count] : dropped)
        n += count;
    return n;
}

// Gives a list such as "ATTENDEE (3), LOCATION (1)", ordered by name because `dropped` is a sorted
// map.
QString CICalendarRead::DroppedText() const {
    QStringList parts;
    for (const auto& [name, count] : dropped)
        parts.append(QStringLiteral("%1 (%2)").arg(name).arg(count));
    return parts.join(QStringLiteral(", "));
}

std::unordered_set<int32_t> ChainKeysOf(const CToDoDoc& list) {
    std::unordered_set<int32_t> keys;
    keys.reserve(size_t(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        keys.insert(list.GetItem(i)->m_CreationDateTime.GetTime());
    return keys;
}

bool ReadICalendar(const QByteArray& bytes, const CToDoDoc& list, CICalendarRead& out) {
    return ReadICalendar(bytes, ChainKeysOf(list), out);
}

bool ReadICalendar(const QByteArray& bytes, const std::unordered_set<int32_t>& listKeys,
                   CICalendarRead& out, CICalendarZones* zones) {
    out.items.clear();
    out.dropped.clear();
    out.error.clear();
    QByteArray text;
    std::vector<CPiece> pieces;
    if (!NormaliseText(bytes, text, out.error) ||
        !CutComponents(text, pieces, out.dropped, out.error)) {
        out.dropped.clear();
        return false;
    }
    CReader reader(listKeys, out, zones);
    reader.SetCalendarZone(CalendarZoneName(text, pieces));
    if (!reader.Read(text, pieces)) {
        out.items.clear();
        out.dropped.clear();
        return false;
    }
    const auto zone = out.dropped.find(QStringLiteral("X-WR-TIMEZONE"));
    if (zone != out.dropped.end() && reader.KnowsCalendarZone() && --zone->second == 0)
        out.dropped.erase(zone);
    return true;
}

QString ICalendarImportSummary(const CICalendarRead& read) {
    QString text = LoadString(IDS_ICS_IMPORTED);
    text.replace(QStringLiteral("%1"), QString::number(read.items.size()));
    if (read.DroppedCount() > 0) {
        QString more = LoadString(IDS_ICS_DROPPED);
        // The count goes in before the list: the names in the list come from the file, and a "%1"
        // inside one of them would otherwise be replaced as well.
        more.replace(QStringLiteral("%1"), QString::number(read.DroppedCount()));
        more.replace(QStringLiteral("%2"), read.DroppedText());
        text += QStringLiteral("\n") + more;
    }
    return text;
}

bool ImportICalendar(CToDoDoc& list, const QString& path) {
    CWaitCursor wait;
    QByteArray bytes;
    if (!ReadImportFile(path, bytes))
        return false;
    CICalendarRead read;
    if (!ReadICalendar(bytes, list, read)) {
        // The reason is the person's to see: it says what is wrong with the file.
        WriteLog("Failed to open '%s': %s\n", qUtf8Printable(path), qUtf8Printable(read.error));
        ShowMessage(LoadString(IDS_FAILED_TO_OPEN) + QStringLiteral(" (") +
                        QFileInfo(path).fileName() + QStringLiteral(": ") + read.error + u')',
                    MB_ICONEXCLAMATION);
        return false;
    }
    // The summary and the count are taken before AddItems, because the items are moved out of
    // `read` there. The list is changed only after the whole file has been read successfully.
    const QString summary = ICalendarImportSummary(read);
    const size_t count = read.items.size();
    list.AddItems(std::move(read.items));
    ShowMessage(summary, MB_ICONINFORMATION);
    FinishImport(list, path, count > 0);
    return true;
}
