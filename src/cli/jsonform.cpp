/*
 * Converts list headers, fonts, filters and to-do items to JSON and back, field by field under the
 * member names. Writing has two routes for an item: ItemToJson builds a Qt object, while
 * ItemJsonText writes the same text directly from a member table whose order is taken from
 * ItemToJson. Reading goes through CReader, which checks type and range before storing a value,
 * keeps the first failure in the caller's error string and finally refuses names it was never
 * asked for. ListFromJson ties the readers together for a whole document: root names first, then
 * the three optional sections, then the items in array order. The error string doubles as the
 * failure flag, so it must be empty when a reader starts.
 */
#include "jsonform.h"

#include "document/archive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace {

QJsonArray StringsToJson(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list)
        out.append(s);
    return out;
}

// ---- Reading: one checked member at a time ----

class CReader {
public:
    CReader(const QJsonObject& json, QString where, QString& error)
        : m_json(json), m_where(std::move(where)), m_error(error) {}

    // An integer within [lo, hi]; stored into `set` when present.
    template <typename Set> void Int(const char* name, int64_t lo, int64_t hi, Set set) {
        // Take comes before the checks so that the name is registered as known even when the
        // member is missing or an earlier one has failed.
        const QJsonValue v = Take(name);
        if (v.isUndefined() || Failed())
            return;
        const double d = v.toDouble();
        if (!v.isDouble() || std::floor(d) != d || d < double(lo) || d > double(hi)) {
            Fail(name, QStringLiteral("must be an integer from %1 to %2").arg(lo).arg(hi));
            return;
        }
        set(static_cast<int64_t>(d));
    }
    // A string; given to `set` when present.
    template <typename Set> void String(const char* name, Set set) {
        const QJsonValue v = Take(name);
        if (v.isUndefined() || Failed())
            return;
        if (!v.isString()) {
            Fail(name, QStringLiteral("must be a string"));
            return;
        }
        set(v.toString());
    }
    // Convenience form for plain QString fields. The callback form serves fields that are reached
    // through a setter, and it also leaves the target untouched when the member is missing.
    void String(const char* name, QString& out) {
        String(name, [&out](QString text) { out = std::move(text); });
    }
    void Strings(const char* name, QStringList& out) {
        const QJsonValue v = Take(name);
        if (v.isUndefined() || Failed())
            return;
        if (!v.isArray()) {
            Fail(name, QStringLiteral("must be an array of strings"));
            return;
        }
        // Elements are gathered in a local list and assigned only once each has proved to be a
        // string, so a bad element leaves the old list whole. An empty array is valid and replaces
        // the old list with an empty one.
        QStringList list;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString()) {
                Fail(name, QStringLiteral("must be an array of strings"));
                return;
            }
            list.append(e.toString());
        }
        out = list;
    }
    // Returns an undefined value for a missing member and records the name for Finish. Code that
    // reads a member in its own way must still go through here, or Finish would refuse that member
    // as unknown.
    QJsonValue Take(const char* name) {
        const QString key = QString::fromLatin1(name);
        m_seen.append(key);
        return m_json.value(key);
    }
    bool Failed() const { return !m_error.isEmpty(); }
    void Fail(const char* name, const QString& why) { Fail(QString::fromLatin1(name), why); }
    // Only the first failure is kept, since later ones must not hide the cause. The path, the name
    // and the reason are joined, as in "items[3].m_wType must be an integer from 0 to 65535".
    void Fail(const QString& name, const QString& why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1.%2 %3").arg(m_where, name, why);
    }
    // After all members were read: anything left over is unknown.
    bool Finish() {
        if (Failed())
            return false;
        // Must run after the last read, because a name counts as known only once Take has seen it.
        // This turns a misspelt field name into an error instead of a silently kept default.
        for (auto it = m_json.begin(); it != m_json.end(); ++it)
            if (!m_seen.contains(it.key())) {
                Fail(it.key(), QStringLiteral("is not a known field"));
                return false;
            }
        return true;
    }

private:
    const QJsonObject& m_json;
    QString m_where;
    QString& m_error;
    QStringList m_seen;
};

// Bounds for the Int calls. Pairing kI16Lo with kU16Hi admits -32768 to 65535, the union of the
// signed and unsigned 16-bit ranges, which the setters below then fold into two bytes.
constexpr int64_t kI16Lo = std::numeric_limits<int16_t>::min();
constexpr int64_t kU16Hi = std::numeric_limits<uint16_t>::max();
constexpr int64_t kI32Lo = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Hi = std::numeric_limits<int32_t>::max();

// 16-bit fields take either the signed or the unsigned reading of their two bytes.
auto U16(uint16_t& f) {
    return [&f](int64_t v) { f = static_cast<uint16_t>(v); };
}
// The step through uint16_t keeps the low two bytes, which are then read as signed: 65535 becomes
// -1 and 40000 becomes -25536, while -1 stays -1. Like its siblings, the returned lambda holds a
// reference to the field and must not outlive it.
auto I16(int16_t& f) {
    return [&f](int64_t v) { f = static_cast<int16_t>(static_cast<uint16_t>(v)); };
}
auto I32(int32_t& f) {
    return [&f](int64_t v) { f = static_cast<int32_t>(v); };
}
auto U8(uint8_t& f) {
    return [&f](int64_t v) { f = static_cast<uint8_t>(v); };
}
// Stamp and Span wrap the raw number in its time type. The narrowing to 32 bits relies on the
// caller having passed kI32Lo and kI32Hi as bounds.
auto Stamp(CTimeStamp& f) {
    return [&f](int64_t v) { f = CTimeStamp(static_cast<int32_t>(v)); };
}
auto Span(CTimeInterval& f) {
    return [&f](int64_t v) { f = CTimeInterval(static_cast<int32_t>(v)); };
}

} // namespace

QJsonObject HeaderToJson(const CListHeader& header) {
    QJsonObject o;
    // The version is held as 8-bit text and decoded to Unicode for JSON. HeaderFromJson applies
    // the opposite conversion, so the two must keep using the same code page.
    o[QStringLiteral("m_szAppVersion")] = DecodeWindows1252(header.AppVersionText());
    o[QStringLiteral("m_wDocVersion")] = header.m_wDocVersion;
    QJsonArray rc;
    for (int32_t v : header.m_rcWindow)
        rc.append(v);
    o[QStringLiteral("m_rcWindow")] = rc;
    o[QStringLiteral("m_fMaximized")] = header.m_fMaximized;
    o[QStringLiteral("m_fMinimized")] = header.m_fMinimized;
    return o;
}

QJsonObject FontToJson(const CListFont& f) {
    QJsonObject o;
    o[QStringLiteral("face")] = f.FaceName();
    // The sizes and style bytes go out as plain numbers, italic and underline included, which is
    // why FontFromJson asks for integers and would refuse true or false.
    o[QStringLiteral("height")] = f.height;
    o[QStringLiteral("width")] = f.width;
    o[QStringLiteral("escapement")] = f.escapement;
    o[QStringLiteral("orientation")] = f.orientation;
    o[QStringLiteral("weight")] = f.weight;
    o[QStringLiteral("italic")] = f.italic;
    o[QStringLiteral("underline")] = f.underline;
    o[QStringLiteral("strikeOut")] = f.strikeOut;
    o[QStringLiteral("charSet")] = f.charSet;
    o[QStringLiteral("outPrecision")] = f.outPrecision;
    o[QStringLiteral("clipPrecision")] = f.clipPrecision;
    o[QStringLiteral("quality")] = f.quality;
    o[QStringLiteral("pitchAndFamily")] = f.pitchAndFamily;
    return o;
}

QJsonObject FilterToJson(const CViewFilter& f) {
    QJsonObject o;
    o[QStringLiteral("m_fContentFilter")] = f.m_fContentFilter;
    o[QStringLiteral("m_fEntireDatabase")] = f.m_fEntireDatabase;
    o[QStringLiteral("m_fByKeywords")] = f.m_fByKeywords;
    o[QStringLiteral("m_Keywords")] = StringsToJson(f.m_Keywords);
    o[QStringLiteral("m_fByString")] = f.m_fByString;
    o[QStringLiteral("m_szString")] = f.m_szString;
    o[QStringLiteral("m_fDefaultRange")] = f.m_fDefaultRange;
    o[QStringLiteral("m_FromDate")] = f.m_FromDate.GetTime();
    o[QStringLiteral("m_ToDate")] = f.m_ToDate.GetTime();
    return o;
}

namespace {

// Appends `text` as a JSON string the way Qt's writer does: the quote, the backslash and the
// control characters escaped (\b \f \n \r \t, else \u00xx), everything else in UTF-8, a lone
// surrogate as \uxxxx.
void AppendJsonString(std::string& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        // Works on UTF-16 units and picks the output by size: ASCII, two-byte UTF-8, three-byte
        // UTF-8, a surrogate pair, or a stray surrogate. In the ASCII branch, 0x7F is written as
        // it is, because only units below 0x20, the quote and the backslash need an escape.
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                out += char(u);
                continue;
            }
            out += '\\';
            switch (u) {
            case u'"':
                out += '"';
                break;
            case u'\\':
                out += '\\';
                break;
            case 0x08:
                out += 'b';
                break;
            case 0x0C:
                out += 'f';
                break;
            case 0x0A:
                out += 'n';
                break;
            case 0x0D:
                out += 'r';
                break;
            case 0x09:
                out += 't';
                break;
            default:
                out += "u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            }
        } else if (u < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 gives C3 A9.
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC. Surrogates are kept out of
            // this branch because they are not characters on their own and have no valid UTF-8
            // form.
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            // The increment consumes the low half as well, so the loop does not meet it again as a
            // stray. The units D83D DE00 combine to U+1F600 and are written as F0 9F 98 80. The p
            // < end test in the condition comes before the look at the next unit, so a high half
            // at the very end falls through to the escape.
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(u >> shift) & 0xF];
        }
    }
    out += '"';
}

// One member of the item's object: its name and how its value is written.
struct ItemMember {
    QString name;
    std::function<void(std::string&, const CToDoItem&)> write;
    std::string key = {};     // "name":
    bool overdueDays = false; // written only with the overdue days
};

// The members of ItemToJson in the order its object keeps them (and so writes them).
const std::vector<ItemMember>& ItemMembers() {
    // Built on the first call and reused for each later item, so the sorting and the sample object
    // cost nothing per item. A function-local static is also initialised only once when several
    // threads arrive together.
    static const std::vector<ItemMember> members = [] {
        // Turns a getter into a writer, capturing the getter by value so that it lives as long as
        // the static table.
        const auto number = [](auto get) {
            return [get](std::string& out, const CToDoItem& item) {
                // A 64-bit integer takes at most 20 characters with its sign, so 24 are enough and
                // to_chars cannot run out of room. It writes no terminator, so the end pointer
                // marks the length.
                char digits[24];
                const auto end =
                    std::to_chars(digits, digits + sizeof digits, qint64(get(item))).ptr;
                out.append(digits, end);
            };
        };
        const auto text = [](auto get) {
            return [get](std::string& out, const CToDoItem& item) {
                AppendJsonString(out, get(item));
            };
        };
        // The order of these rows does not matter, but the names do: they are matched as text
        // against the keys of ItemToJson. A new stored field has to be added here, in ItemToJson
        // and in ItemFromJson; a name present in only one of the first two gets no row in the
        // sorted table and so is left out of the text.
        std::vector<ItemMember> all = {
            {QStringLiteral("m_wType"), number([](const CToDoItem& i) { return i.m_wType; })},
            {QStringLiteral("m_DueDate"),
             number([](const CToDoItem& i) { return i.m_DueDate.GetTime(); })},
            {QStringLiteral("m_DueTime"),
             number([](const CToDoItem& i) { return i.m_DueTime.GetTotalSeconds(); })},
            {QStringLiteral("m_DoneDate"),
             number([](const CToDoItem& i) { return i.m_DoneDate.GetTime(); })},
            {QStringLiteral("m_Duration"),
             number([](const CToDoItem& i) { return i.m_Duration.GetTotalSeconds(); })},
            {QStringLiteral("m_RemindDate"),
             number([](const CToDoItem& i) { return i.m_RemindDate.GetTime(); })},
            {QStringLiteral("m_RemindTime"),
             number([](const CToDoItem& i) { return i.m_RemindTime.GetTotalSeconds(); })},
            {QStringLiteral("m_fRemind"), number([](const CToDoItem& i) { return i.m_fRemind; })},
            {QStringLiteral("m_fRemindByPage"),
             number([](const CToDoItem& i) { return i.m_fRemindByPage; })},
            {QStringLiteral("m_fRecurring"),
             number([](const CToDoItem& i) { return i.m_fRecurring; })},
            {QStringLiteral("m_RecurringLayout"),
             number([](const CToDoItem& i) { return i.m_RecurringLayout; })},
            {QStringLiteral("m_StartRecurringDate"),
             number([](const CToDoItem& i) { return i.m_StartRecurringDate.GetTime(); })},
            {QStringLiteral("m_EndRecurringDate"),
             number([](const CToDoItem& i) { return i.m_EndRecurringDate.GetTime(); })},
            {QStringLiteral("m_CreationDateTime"),
             number([](const CToDoItem& i) { return i.m_CreationDateTime.GetTime(); })},
            {QStringLiteral("m_wChainID"), number([](const CToDoItem& i) { return i.m_wChainID; })},
            {QStringLiteral("m_Status"), number([](const CToDoItem& i) { return i.m_Status; })},
            {QStringLiteral("m_wPriority"),
             number([](const CToDoItem& i) { return i.m_wPriority; })},
            {QStringLiteral("m_szDescription"),
             text([](const CToDoItem& i) -> const QString& { return i.m_szDescription; })},
            {QStringLiteral("m_szDetails"),
             text([](const CToDoItem& i) -> const QString& { return i.m_szDetails; })},
            {QStringLiteral("m_szPagerAccess"),
             text([](const CToDoItem& i) -> const QString& { return i.PagerAccess(); })},
            {QStringLiteral("m_szPagerID"),
             text([](const CToDoItem& i) -> const QString& { return i.PagerID(); })},
            {QStringLiteral("m_szEmailTo"),
             text([](const CToDoItem& i) -> const QString& { return i.EmailTo(); })},
            {QStringLiteral("m_Keywords"),
             [](std::string& out, const CToDoItem& item) {
                 out += '[';
                 for (qsizetype k = 0; k < item.m_Keywords.size(); ++k) {
                     if (k > 0)
                         out += ',';
                     AppendJsonString(out, item.m_Keywords.at(k));
                 }
                 out += ']';
             }},
            {QStringLiteral("m_wOverdueDays"),
             number([](const CToDoItem& i) { return i.m_wOverdueDays; })},
        };
        // The object's own order, so that the text cannot drift from ItemToJson.
        const QStringList order = ItemToJson(CToDoItem(), true).keys();
        // The keys of a QJsonObject come back sorted by name, and walking them in the outer loop
        // gives the rows that order. The sample object is made with the overdue days so that their
        // row gets its place too.
        std::vector<ItemMember> sorted;
        for (const QString& name : order)
            for (const ItemMember& m : all)
                if (m.name == name) {
                    sorted.push_back(m);
                    // The quoted name and colon are prepared once. The names go in without
                    // escaping, which holds as long as they are plain ASCII with no quote or
                    // backslash.
                    sorted.back().key = '"' + name.toStdString() + "\":";
                    sorted.back().overdueDays = name == QStringLiteral("m_wOverdueDays");
                }
        return sorted;
    }();
    return members;
}

} // namespace

std::string ItemJsonText(const CToDoItem& item, bool withOverdueDays) {
    std::string out;
    // Only a starting capacity to save regrowth for short items; longer text still grows the
    // string.
    out.reserve(512);
    out += '{';
    bool first = true;
    for (const ItemMember& m : ItemMembers()) {
        if (m.overdueDays && !withOverdueDays)
            continue;
        // The comma depends on whether a member has been written, not on the row's position, so
        // skipping the overdue row cannot leave a stray or missing comma.
        if (!first)
            out += ',';
        first = false;
        out += m.key;
        m.write(out, item);
    }
    out += '}';
    return out;
}

QJsonObject ItemToJson(const CToDoItem& item, bool withOverdueDays) {
    QJsonObject o;
    o[QStringLiteral("m_wType")] = item.m_wType;
    o[QStringLiteral("m_DueDate")] = item.m_DueDate.GetTime();
    o[QStringLiteral("m_DueTime")] = item.m_DueTime.GetTotalSeconds();
    o[QStringLiteral("m_DoneDate")] = item.m_DoneDate.GetTime();
    o[QStringLiteral("m_Duration")] = item.m_Duration.GetTotalSeconds();
    o[QStringLiteral("m_RemindDate")] = item.m_RemindDate.GetTime();
    o[QStringLiteral("m_RemindTime")] = item.m_RemindTime.GetTotalSeconds();
    o[QStringLiteral("m_fRemind")] = item.m_fRemind;
    o[QStringLiteral("m_fRemindByPage")] = item.m_fRemindByPage;
    o[QStringLiteral("m_fRecurring")] = item.m_fRecurring;
    o[QStringLiteral("m_RecurringLayout")] = item.m_RecurringLayout;
    o[QStringLiteral("m_StartRecurringDate")] = item.m_StartRecurringDate.GetTime();
    o[QStringLiteral("m_EndRecurringDate")] = item.m_EndRecurringDate.GetTime();
    o[QStringLiteral("m_CreationDateTime")] = item.m_CreationDateTime.GetTime();
    o[QStringLiteral("m_wChainID")] = item.m_wChainID;
    o[QStringLiteral("m_Status")] = item.m_Status;
    o[QStringLiteral("m_wPriority")] = item.m_wPriority;
    o[QStringLiteral("m_szDescription")] = item.m_szDescription;
    o[QStringLiteral("m_szDetails")] = item.m_szDetails;
    o[QStringLiteral("m_szPagerAccess")] = item.PagerAccess();
    o[QStringLiteral("m_szPagerID")] = item.PagerID();
    o[QStringLiteral("m_szEmailTo")] = item.EmailTo();
    o[QStringLiteral("m_Keywords")] = StringsToJson(item.m_Keywords);
    // ItemFromJson does not know this member, so an object made with the overdue days is refused
    // if it is read back as an item.
    if (withOverdueDays)
        o[QStringLiteral("m_wOverdueDays")] = item.m_wOverdueDays;
    return o;
}

bool HeaderFromJson(const QJsonObject& json, CListHeader& out, QString& error) {
    CReader r(json, QStringLiteral("header"), error);
    QString version;
    // Presence is asked separately because String leaves the local text empty both for a missing
    // member and for an empty one. Without this a missing version would overwrite the one already
    // in the header.
    const bool hasVersion = json.contains(QStringLiteral("m_szAppVersion"));
    r.String("m_szAppVersion", version);
    if (hasVersion && !r.Failed()) {
        QByteArray bytes;
        // The limit is counted in encoded bytes, and text that the code page cannot express is
        // refused rather than altered. The header changes only when both tests pass.
        if (!EncodeWindows1252(version, bytes) || bytes.size() > 16)
            r.Fail("m_szAppVersion", QStringLiteral("must be at most 16 characters of 8-bit text"));
        else
            out.SetAppVersion(bytes);
    }
    r.Int("m_wDocVersion", 0, kU16Hi, U16(out.m_wDocVersion));
    // No reader method fits an array of numbers, so the member is taken directly and checked by
    // hand, with the same rule as elsewhere: missing keeps the old value, and an earlier failure
    // skips the work.
    const QJsonValue rc = r.Take("m_rcWindow");
    if (!rc.isUndefined() && !r.Failed()) {
        const QJsonArray a = rc.toArray();
        bool ok = rc.isArray() && a.size() == 4;
        // The four numbers wait here until all have passed, so a bad third entry does not leave a
        // half-changed rectangle. [0, 0, 640, 480] is accepted; three entries, or a value of
        // 40000, are refused.
        int32_t values[4] = {};
        for (int i = 0; ok && i < 4; ++i) {
            const double d = a[i].toDouble();
            ok = a[i].isDouble() && std::floor(d) == d && d >= -32768 && d <= 32767;
            values[i] = static_cast<int32_t>(d);
        }
        if (!ok)
            r.Fail("m_rcWindow",
                   QStringLiteral(
                       "must be four integers from -32768 to 32767 (left, top, right, bottom)"));
        else
            std::copy(values, values + 4, out.m_rcWindow);
    }
    // Reads both forms of a 16-bit flag: 65535 and -1 store the same value, and HeaderToJson
    // writes it back as -1.
    r.Int("m_fMaximized", kI16Lo, kU16Hi, I16(out.m_fMaximized));
    r.Int("m_fMinimized", kI16Lo, kU16Hi, I16(out.m_fMinimized));
    return r.Finish();
}

bool FontFromJson(const QJsonObject& json, CListFont& f, QString& error) {
    CReader r(json, QStringLiteral("font"), error);
    const bool hasFace = json.contains(QStringLiteral("face"));
    QString face;
    r.String("face", face);
    if (hasFace && !r.Failed()) {
        QByteArray bytes;
        // The encoded bytes serve only to check the name: it must fit the code page and stay one
        // byte short of kFaceBytes. SetFaceName is then given the Unicode text itself.
        if (!EncodeWindows1252(face, bytes) || bytes.size() > CListFont::kFaceBytes - 1)
            r.Fail("face", QStringLiteral("must be at most 31 characters of 8-bit text"));
        else
            f.SetFaceName(face);
    }
    // The stored record keeps the low 16 bits of the five sizes.
    r.Int("height", kI16Lo, 32767, I32(f.height));
    r.Int("width", kI16Lo, 32767, I32(f.width));
    r.Int("escapement", kI16Lo, 32767, I32(f.escapement));
    r.Int("orientation", kI16Lo, 32767, I32(f.orientation));
    r.Int("weight", kI16Lo, 32767, I32(f.weight));
    // The byte fields have no signed reading, so -1 is refused here although the 16-bit fields of
    // headers and items accept it.
    r.Int("italic", 0, 255, U8(f.italic));
    r.Int("underline", 0, 255, U8(f.underline));
    r.Int("strikeOut", 0, 255, U8(f.strikeOut));
    r.Int("charSet", 0, 255, U8(f.charSet));
    r.Int("outPrecision", 0, 255, U8(f.outPrecision));
    r.Int("clipPrecision", 0, 255, U8(f.clipPrecision));
    r.Int("quality", 0, 255, U8(f.quality));
    r.Int("pitchAndFamily", 0, 255, U8(f.pitchAndFamily));
    return r.Finish();
}

bool FilterFromJson(const QJsonObject& json, CViewFilter& f, QString& error) {
    CReader r(json, QStringLiteral("filter"), error);
    // The filter's flags are 32-bit integers, not booleans, so any 32-bit number is kept as given
    // and true or false is refused.
    r.Int("m_fContentFilter", kI32Lo, kI32Hi, I32(f.m_fContentFilter));
    r.Int("m_fEntireDatabase", kI32Lo, kI32Hi, I32(f.m_fEntireDatabase));
    r.Int("m_fByKeywords", kI32Lo, kI32Hi, I32(f.m_fByKeywords));
    r.Strings("m_Keywords", f.m_Keywords);
    r.Int("m_fByString", kI32Lo, kI32Hi, I32(f.m_fByString));
    r.String("m_szString", f.m_szString);
    r.Int("m_fDefaultRange", kI32Lo, kI32Hi, I32(f.m_fDefaultRange));
    r.Int("m_FromDate", kI32Lo, kI32Hi, Stamp(f.m_FromDate));
    r.Int("m_ToDate", kI32Lo, kI32Hi, Stamp(f.m_ToDate));
    return r.Finish();
}

bool ItemFromJson(const QJsonObject& json, CToDoItem& item, const QString& where, QString& error) {
    CReader r(json, where, error);
    // The type takes only the unsigned reading, unlike the other 16-bit fields of the item: -1 is
    // refused here, while for m_wChainID it is stored as 65535.
    r.Int("m_wType", 0, kU16Hi, U16(item.m_wType));
    r.Int("m_DueDate", kI32Lo, kI32Hi, Stamp(item.m_DueDate));
    r.Int("m_DueTime", kI32Lo, kI32Hi, Span(item.m_DueTime));
    r.Int("m_DoneDate", kI32Lo, kI32Hi, Stamp(item.m_DoneDate));
    r.Int("m_Duration", kI32Lo, kI32Hi, Span(item.m_Duration));
    r.Int("m_RemindDate", kI32Lo, kI32Hi, Stamp(item.m_RemindDate));
    r.Int("m_RemindTime", kI32Lo, kI32Hi, Span(item.m_RemindTime));
    r.Int("m_fRemind", kI16Lo, kU16Hi, I16(item.m_fRemind));
    r.Int("m_fRemindByPage", kI16Lo, kU16Hi, I16(item.m_fRemindByPage));
    r.Int("m_fRecurring", kI16Lo, kU16Hi, I16(item.m_fRecurring));
    r.Int("m_RecurringLayout", kI16Lo, kU16Hi, U16(item.m_RecurringLayout));
    r.Int("m_StartRecurringDate", kI32Lo, kI32Hi, Stamp(item.m_StartRecurringDate));
    r.Int("m_EndRecurringDate", kI32Lo, kI32Hi, Stamp(item.m_EndRecurringDate));
    r.Int("m_CreationDateTime", kI32Lo, kI32Hi, Stamp(item.m_CreationDateTime));
    r.Int("m_wChainID", kI16Lo, kU16Hi, U16(item.m_wChainID));
    r.Int("m_Status", kI16Lo, kU16Hi, I16(item.m_Status));
    r.Int("m_wPriority", kI16Lo, kU16Hi, U16(item.m_wPriority));
    r.String("m_szDescription", item.m_szDescription);
    r.String("m_szDetails", item.m_szDetails);
    // These three texts are reached through setters, not as plain members, so they need the
    // callback form. The setter runs only when the member is present, which keeps the item's
    // current text otherwise.
    r.String("m_szPagerAccess", [&item](QString text) { item.SetPagerAccess(std::move(text)); });
    r.String("m_szPagerID", [&item](QString text) { item.SetPagerID(std::move(text)); });
    r.String("m_szEmailTo", [&item](QString text) { item.SetEmailTo(std::move(text)); });
    r.Strings("m_Keywords", item.m_Keywords);
    return r.Finish();
}

// Stops at the first problem. Sections and items read before it remain in the result, so the
// result is meant for use only after true.
bool ListFromJson(const QByteArray& text, CJsonList& out, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("not valid JSON at offset %1: %2")
                    .arg(parseError.offset)
                    .arg(parseError.errorString());
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("the JSON text must be an object with an \"items\" array");
        return false;
    }
    const QJsonObject root = doc.object();
    // These names must match the sections read below: a new section needs an entry here as well,
    // or documents that contain it are refused before it is read.
    const QStringList known = {QStringLiteral("header"), QStringLiteral("font"),
                               QStringLiteral("filter"), QStringLiteral("items")};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.contains(it.key())) {
            error = QStringLiteral("\"%1\" is not a known member (header, font, filter, items)")
                        .arg(it.key());
            return false;
        }

    // An optional object member: absent or null is missing, anything but an object is refused.
    const auto section = [&](const QString& name,
                             const std::function<bool(const QJsonObject&)>& read) {
        const QJsonValue v = root.value(name);
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isObject()) {
            error = QStringLiteral("\"%1\" must be an object or null").arg(name);
            return false;
        }
        // The reader's answer is passed on, and each callback also stores it in its has-flag. A
        // missing or null section leaves that flag as it was, false in a fresh CJsonList, and
        // still counts as success.
        return read(v.toObject());
    };
    if (!section(QStringLiteral("header"), [&](const QJsonObject& o) {
            return out.hasHeader = HeaderFromJson(o, out.header, error);
        }))
        return false;
    if (!section(QStringLiteral("font"), [&](const QJsonObject& o) {
            return out.hasFont = FontFromJson(o, out.font, error);
        }))
        return false;
    if (!section(QStringLiteral("filter"), [&](const QJsonObject& o) {
            // The filter is held by pointer and written through it, so it must not be null;
            // CJsonList creates one by default.
            return out.hasFilter = FilterFromJson(o, *out.filter, error);
        }))
        return false;

    const QJsonValue items = root.value(QStringLiteral("items"));
    // A missing member is undefined and so fails this test too, as does null, which the optional
    // sections accept. An empty array passes and gives a list without items.
    if (!items.isArray()) {
        error = QStringLiteral("\"items\" is required and must be an array");
        return false;
    }
    const QJsonArray array = items.toArray();
    out.items.reserve(static_cast<size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The path counts from 0 and becomes the prefix of a field's error, so the fourth item is
        // reported as items[3].
        const QString where = QStringLiteral("items[%1]").arg(i);
        if (!array[i].isObject()) {
            error = where + QStringLiteral(" must be an object");
            return false;
        }
        // Each element starts from a newly constructed item, so fields it leaves out take the
        // defaults and nothing carries over from the element before. It joins the list only after
        // it has been read in full; a refused item is freed on return.
        auto item = std::make_unique<CToDoItem>();
        if (!ItemFromJson(array[i].toObject(), *item, where, error))
            return false;
        out.items.push_back(std::move(item));
    }
    return true;
}
