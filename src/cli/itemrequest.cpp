/*
 * Turns command-line text into dates, times and recurrence rules, and applies a finished request
 * to an item. The three parsers answer a value, or nullopt with a message in `error`, and share
 * small helpers that use -1 for "not found". FillNewItem then takes the parsed request and works
 * in two stages: it prepares a copy of the item and asks about a past date, and only after that
 * writes to the item itself, one page of fields after another.
 */
#include "itemrequest.h"

#include "app/userinterface.h"
#include "model/intlsettings.h"
#include "model/itemeditrules.h"
#include "model/recurrence.h"
#include "model/todoitem.h"
#include "resources/stringtable.h"

#include <QRegularExpression>

namespace {

constexpr unsigned IDS_PAST_DATE = 62222;

// The position is the value: Sunday is 0, and the index is used both as the bit number in
// rule.weekdays and as rule.weekday. The order must not change.
const QStringList kDayNames = {QStringLiteral("sunday"),   QStringLiteral("monday"),
                               QStringLiteral("tuesday"),  QStringLiteral("wednesday"),
                               QStringLiteral("thursday"), QStringLiteral("friday"),
                               QStringLiteral("saturday")};
// Indexes 0 to 11 go straight into rule.month, which counts from 0 as well.
const QStringList kMonthNames = {
    QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
    QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
    QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
    QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};

// Index of `word` among `names`, written out or by its first three letters; -1 otherwise.
int NameIndex(const QStringList& names, const QString& word) {
    // Only the full name or exactly three letters match: "thu" and "Thursday" give 4, "thurs"
    // gives -1. Three letters are enough to tell the entries of either table apart.
    const QString w = word.toLower();
    for (int i = 0; i < names.size(); ++i)
        if (w == names[i] || (w.size() == 3 && names[i].startsWith(w)))
            return i;
    return -1;
}

// Answers 0 to 3 for first to fourth in words or as 1st to 4th, 4 for "last", and -1 for anything
// else. "2nd" is not among the words and is found at 1 among the numbers.
int OrdinalIndex(const QString& word) {
    static const QStringList words = {QStringLiteral("first"), QStringLiteral("second"),
                                      QStringLiteral("third"), QStringLiteral("fourth"),
                                      QStringLiteral("last")};
    static const QStringList numbers = {QStringLiteral("1st"), QStringLiteral("2nd"),
                                        QStringLiteral("3rd"), QStringLiteral("4th")};
    const QString w = word.toLower();
    const int i = static_cast<int>(words.indexOf(w));
    return i >= 0 ? i : static_cast<int>(numbers.indexOf(w));
}

// A decimal number in [lo, hi]; -1 otherwise.
int Number(const QString& text, int lo, int hi) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt would accept "+5", so a leading plus is refused explicitly. Empty text fails in toInt.
    // The callers use ranges from 1 up, so -1 cannot be mistaken for a value.
    return ok && !text.startsWith(u'+') && v >= lo && v <= hi ? v : -1;
}

} // namespace

// Text in the shape of an ISO date is decided by the first branch alone: 2024-02-30 is an error
// there and is not tried as a regional date.
std::optional<CTimeStamp> ParseDateArgument(const QString& text, const CIntlSettings& intl,
                                            QString& error) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch()) {
        const int year = m.captured(1).toInt(), month = m.captured(2).toInt(),
                  day = m.captured(3).toInt();
        // The month is tested before DaysInMonth is called, so that function only gets months from
        // 1 to 12.
        if (year < 1970 || year > 2037 || month < 1 || month > 12 || day < 1 ||
            day > DaysInMonth(year, month)) {
            error = QStringLiteral("'%1' is not a date from 1970-01-01 to 2037-12-31").arg(text);
            return std::nullopt;
        }
        // Noon is twelve hours from either midnight, so a clock change of an hour cannot push the
        // stamp into a neighbouring day.
        return CTimeStamp(year, month, day, 12, 0, 0);
    }
    // The regional short form, wholly: three numbers and nothing else, which the date found
    // must give back when it is written in that form (no field carried over into the next).
    static const QRegularExpression shortForm(QStringLiteral("^\\s*\\d{1,4}(\\D+)\\d{1,4}(\\D+)\\d{1,4}\\s*$"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    // Comparing numbers instead of text ignores separators and leading zeros: "03/04/2024" and
    // "3/4/2024" both give 3, 4, 2024.
    const auto numbers = [](const QString& s) {
        QList<int> out;
        for (const QRegularExpressionMatch& n : number.globalMatch(s))
            out << n.captured().toInt();
        return out;
    };
    // Text of any other shape does not reach ParseDate; it gets time 0, which stands for "no date"
    // below.
    const CTimeStamp t = shortForm.match(text).hasMatch() ? intl.ParseDate(text) : CTimeStamp(0);
    const QList<int> given = numbers(text);
    // The date is written back and compared with the input. With a day-month-year pattern, a
    // 31/4/2024 read as 1 May would come back as 1, 5, 2024 and differ from 31, 4, 2024.
    QList<int> found = t.GetTime() > 0 ? numbers(intl.FormatShortDate(t)) : QList<int>();
    bool same = found.size() == given.size();
    // Lets a two-digit year match a four-digit one in either direction: 24 typed against 2024
    // written back, or 2024 typed where the pattern writes 24, since 2024 % 100 is 24.
    for (qsizetype i = 0; same && i < given.size(); ++i)
        same = given[i] == found[i] || (given[i] < 100 && found[i] % 100 == given[i]) ||
               (found[i] < 100 && given[i] % 100 == found[i]);
    // The time must be tested as well as `same`: text without digits gives two empty lists, which
    // compare as equal.
    if (t.GetTime() <= 0 || !same) {
        error = QStringLiteral("'%1' is not a date (YYYY-MM-DD, or the short form %2)")
                    .arg(text, intl.GetDatePattern());
        return std::nullopt;
    }
    return t;
}

// The result is the span since midnight: "9:05" gives 9 hours and 5 minutes. The hour may have one
// digit, the minutes need two. Text that does not match leaves -1 in both numbers and so fails the
// same range test as 24:00.
std::optional<CTimeInterval> ParseTimeArgument(const QString& text, QString& error) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    const int h = m.hasMatch() ? m.captured(1).toInt() : -1,
              min = m.hasMatch() ? m.captured(2).toInt() : -1;
    if (h < 0 || h > 23 || min < 0 || min > 59) {
        error = QStringLiteral("'%1' is not a time of day (HH:MM, 00:00 to 23:59)").arg(text);
        return std::nullopt;
    }
    return CTimeInterval(0, h, min, 0);
}

// Reads FREQUENCY[/N][:WHEN] and returns the rule in its encoded 16-bit form. Whatever WHEN leaves
// out is taken from `first`, the day the recurrence begins.
std::optional<uint16_t> ParseRecurrenceRule(const QString& text, CTimeStamp first, QString& error) {
    const auto fail = [&](const QString& why) {
        error = QStringLiteral("rule '%1': %2").arg(text, why);
        return std::nullopt;
    };
    // "Weekly/2:Mon,Wed" splits into name "weekly", countText "2" and when "Mon,Wed". `when` keeps
    // its case because NameIndex and OrdinalIndex lower it themselves.
    const QString when = text.section(u':', 1);
    const QString head = text.section(u':', 0, 0).toLower();
    const QString name = head.section(u'/', 0, 0);
    const bool hasCount = head.contains(u'/');
    const QString countText = head.section(u'/', 1);
    if (text.count(u':') > 1)
        return fail(QStringLiteral("one ':' at most"));
    // "weekly:" is an error, so that an unfinished rule is not quietly read as plain "weekly".
    if (text.contains(u':') && when.isEmpty())
        return fail(QStringLiteral("nothing after ':'"));

    CTimeStamp::Local day{};
    if (!first.GetLocal(day))
        return fail(QStringLiteral("the first day is not a date"));

    CRecurrenceRule rule;
    // Without a slash the count is 1. With one, Number decides, so "daily/" and "daily/0" both
    // give -1, which the callers see as unsigned(-1) after the conversion.
    const auto count = [&](int max) {
        if (!hasCount)
            return 1;
        return Number(countText, 1, max);
    };
    if (name == QStringLiteral("daily")) {
        rule.frequency = CRecurrenceRule::Daily;
        if ((rule.count = unsigned(count(365))) == unsigned(-1))
            return fail(QStringLiteral("every N days takes N from 1 to 365"));
        if (!when.isEmpty())
            return fail(QStringLiteral("a daily rule takes no ':' part"));
    } else if (name == QStringLiteral("weekly")) {
        rule.frequency = CRecurrenceRule::Weekly;
        if ((rule.count = unsigned(count(52))) == unsigned(-1))
            return fail(QStringLiteral("every N weeks takes N from 1 to 52"));
        if (when.isEmpty()) {
            // dayOfWeek counts from 1 and the bits from 0: a first day on a Monday (2) sets bit 1,
            // the same as ":mon".
            rule.weekdays = 1u << (day.dayOfWeek - 1);
        } else {
            // Each name adds its bit: "mon,wed" gives 2 | 8 = 10, and a repeated day changes
            // nothing. An empty entry, as in "mon,,wed", matches no name and is an error.
            for (const QString& w : when.split(u',')) {
                const int k = NameIndex(kDayNames, w.trimmed());
                if (k < 0)
                    return fail(
                        QStringLiteral("'%1' is not a weekday (sun mon tue wed thu fri sat)")
                            .arg(w));
                rule.weekdays |= 1u << k;
            }
        }
    } else if (name == QStringLiteral("monthly") || name == QStringLiteral("yearly")) {
        const bool monthly = name == QStringLiteral("monthly");
        rule.frequency = monthly ? CRecurrenceRule::Monthly : CRecurrenceRule::Yearly;
        if (monthly) {
            if ((rule.count = unsigned(count(12))) == unsigned(-1))
                return fail(QStringLiteral("every N months takes N from 1 to 12"));
        } else if (hasCount) {
            return fail(QStringLiteral("a yearly rule recurs every year (no /N)"));
        }
        // Splitting an empty string would give one empty part, which would then be taken for a day
        // of the month; the explicit empty list keeps "no WHEN" distinct.
        const QStringList parts = when.isEmpty() ? QStringList() : when.split(u'-');
        // Defaults from the first day: a plain "yearly" starting on 25 December gets month 11 and
        // day 25. The branches below overwrite only what the text names.
        rule.month = unsigned(day.month - 1);
        rule.day = unsigned(day.day);
        // The number of parts selects the variant. For monthly, "last-fri" has two and "15" has
        // one; for yearly, "last-mon-may" has three and "dec-25" has two.
        if (parts.size() == (monthly ? 2 : 3)) { // the ordinal-weekday variant
            const int o = OrdinalIndex(parts[0]);
            const int k = NameIndex(kDayNames, parts[1]);
            if (o < 0)
                return fail(
                    QStringLiteral("'%1' is not an ordinal (first second third fourth last)")
                        .arg(parts[0]));
            if (k < 0)
                return fail(QStringLiteral("'%1' is not a weekday (sun mon tue wed thu fri sat)")
                                .arg(parts[1]));
            // "last-fri" becomes ordinal 4 and weekday 5; rule.day keeps the first day's number.
            rule.onWeekday = true;
            rule.ordinal = unsigned(o);
            rule.weekday = unsigned(k);
            if (!monthly) {
                const int i = NameIndex(kMonthNames, parts[2]);
                if (i < 0)
                    return fail(QStringLiteral("'%1' is not a month (jan .. dec)").arg(parts[2]));
                rule.month = unsigned(i);
            }
        } else if (monthly && parts.size() == 1) {
            const int d = Number(parts[0], 1, 31);
            if (d < 0)
                return fail(QStringLiteral("the day of the month is from 1 to 31, or an ordinal "
                                           "and a weekday (last-fri)"));
            rule.day = unsigned(d);
        } else if (!monthly && parts.size() == 2) {
            const int i = NameIndex(kMonthNames, parts[0]);
            const int d = Number(parts[1], 1, 31);
            if (i < 0 || d < 0)
                return fail(QStringLiteral("a yearly date is a month and a day (dec-25)"));
            rule.month = unsigned(i);
            rule.day = unsigned(d);
        } else if (!parts.isEmpty()) {
            // Reached when the number of parts fits no variant, such as "monthly:1-2-3" or
            // "yearly:25". With no parts at all, the defaults above stand.
            return fail(monthly ? QStringLiteral(
                                      "expected a day (15) or an ordinal and a weekday (last-fri)")
                                : QStringLiteral("expected a date (dec-25) or an ordinal, a "
                                                 "weekday and a month (last-mon-may)"));
        }
    } else {
        return fail(QStringLiteral("the frequency is daily, weekly, monthly or yearly"));
    }
    return rule.Encode();
}

// Returns false only when the past-date question is not answered with Yes; `item` and
// `dateChanged` are then left as they were.
bool FillNewItem(const CItemRequest& r, CToDoItem& item, bool& dateChanged, CUserInterface& ui) {
    using namespace ItemEdit;
    const CTimeStamp today = Today();
    // The working copy as the pages leave it: the kind and the date field (a ToDo Item without a
    // date has no set date; a recurring item starts on its date), the rule of the Recurring page.
    CToDoItem copy(item);
    copy.m_wType = r.kind;
    copy.m_DueDate =
        r.date ? *r.date : (r.kind == ITEM_TODO && !r.recurring ? CTimeStamp(0) : today);
    copy.SetUndated(copy.m_DueDate == CTimeStamp(0) ? 1 : 0);
    if (r.recurring) {
        CTimeStamp start = copy.m_DueDate, end = r.until;
        // The recurrence is applied to the copy before the past-date test, so that the test sees
        // the item as it will be. `item` receives it from the copy at the end.
        ApplyRecurrence(copy, r.layout, start, end, today);
    }
    ItemFields fields;
    fields.kind = r.kind;
    // What the request leaves out is filled from the item's present values, because ApplyItemPage
    // gets a complete set of fields.
    fields.start = r.time.value_or(item.m_DueTime);
    fields.duration = r.duration.value_or(item.m_Duration);
    fields.description = r.description;
    fields.priority = r.priority.value_or(item.m_wPriority);

    // OK: the past-date question before anything is written, then each page that was filled.
    if (IsInPast(copy, fields.start) &&
        ui.ShowMessage(LoadString(IDS_PAST_DATE), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    dateChanged = ApplyItemPage(item, copy, fields);
    // The details page takes notes and keywords together, so the one not given is passed back
    // unchanged from the item. Notes given as an empty text still count as given; an empty keyword
    // list means none were asked for.
    if (r.notes || !r.keywords.isEmpty())
        ApplyDetailsPage(item, r.notes.value_or(item.m_szDetails),
                         r.keywords.isEmpty() ? item.m_Keywords : r.keywords);
    // Without --remind the Remind page is never shown, and the kind's defaults stay in force.
    if (r.remindOff || r.remindLead) {
        RemindFields remind;
        // Switching the reminder off wins over a lead time; a lead that was not given is passed as
        // 0.
        remind.remind = !r.remindOff;
        remind.lead = r.remindLead.value_or(0);
        ApplyRemindPage(item, remind);
    }
    if (r.recurring)
        ApplyRecurringPage(item, copy);
    return true;
}
