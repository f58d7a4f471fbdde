#pragma once

#include "model/timestamp.h"

#include <cstdint>
#include <vector>

class CToDoItem;

// The rule word of a recurring item (m_RecurringLayout), decoded. This is the one place that
// knows the word's bit layout; the expansion, the rule text and the item editor all go through it.
//
//   bits 15-14  frequency: 0 daily, 1 weekly, 2 monthly, 3 yearly
//   daily       bits 13-5   every N days
//   weekly      bits 13-8   every N weeks; bits 7..1 Sunday..Saturday; bit 0 zero
//   monthly     bit 13 = 0: bits 12-8 day D, bits 7-4 every N months
//               bit 13 = 1: bits 12-10 ordinal O, bits 9-7 weekday K, bits 6-3 every N months
//   yearly      bit 13 = 0: bits 12-9 month index, bits 8-4 day D
//               bit 13 = 1: bits 12-10 ordinal O, bits 9-7 weekday K, bits 6-3 month index
//
// Bits not listed are written as 0 and ignored when read. Fields that a frequency does not use
// decode as 0.
struct CRecurrenceRule {
    enum Frequency : uint8_t { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };
    enum : unsigned { OrdinalLast = 4 };

    Frequency frequency = Daily;
    bool onWeekday = false; // monthly and yearly: the ordinal-weekday variant (bit 13)
    unsigned count = 0;     // every N days, weeks or months; unused (0) for yearly rules
    unsigned weekdays = 0;  // weekly: bit k set for weekday index k (0 Sunday .. 6 Saturday)
    unsigned day = 0;       // day of the month D (1..31)
    unsigned ordinal = 0;   // O: 0 First, 1 Second, 2 Third, 3 Fourth, 4 Last
    unsigned weekday = 0;   // K: 0 Sunday .. 6 Saturday
    unsigned month = 0;     // month index: 0 January .. 11 December

    friend constexpr bool operator==(const CRecurrenceRule&, const CRecurrenceRule&) = default;

    static constexpr CRecurrenceRule Decode(uint16_t word) {
        CRecurrenceRule r;
        const unsigned w = word;
        r.frequency = static_cast<Frequency>(w >> 14);
        switch (r.frequency) {
        case Daily:
            r.count = (w >> 5) & 0x1FF;
            break;
        case Weekly:
            r.count = (w >> 8) & 0x3F;
            for (unsigned k = 0; k < 7; ++k)
                if (w & (0x80u >> k))
                    r.weekdays |= 1u << k;
            break;
        case Monthly:
        case Yearly:
            r.onWeekday = (w >> 13) & 1;
            if (r.onWeekday) {
                r.ordinal = (w >> 10) & 7;
                r.weekday = (w >> 7) & 7;
                (r.frequency == Monthly ? r.count : r.month) = (w >> 3) & 0xF;
            } else if (r.frequency == Monthly) {
                r.day = (w >> 8) & 0x1F;
                r.count = (w >> 4) & 0xF;
            } else {
                r.month = (w >> 9) & 0xF;
                r.day = (w >> 4) & 0x1F;
            }
            break;
        }
        return r;
    }

    // The word for these fields; each field is cut to its width, unused fields are left out.
    constexpr uint16_t Encode() const {
        unsigned w = unsigned(frequency & 3) << 14;
        switch (frequency & 3) {
        case Daily:
            w |= (count & 0x1FF) << 5;
            break;
        case Weekly:
            w |= (count & 0x3F) << 8;
            for (unsigned k = 0; k < 7; ++k)
                if (weekdays & (1u << k))
                    w |= 0x80u >> k;
            break;
        default:
            if (onWeekday) {
                w |= 1u << 13 | (ordinal & 7) << 10 | (weekday & 7) << 7 |
                     ((frequency == Monthly ? count : month) & 0xF) << 3;
            } else if (frequency == Monthly) {
                w |= (day & 0x1F) << 8 | (count & 0xF) << 4;
            } else {
                w |= (month & 0xF) << 9 | (day & 0x1F) << 4;
            }
            break;
        }
        return static_cast<uint16_t>(w);
    }

    // Whether the weekly mask holds the weekday of `dayOfWeek` (1 Sunday .. 7 Saturday).
    constexpr bool HasWeekday(int dayOfWeek) const {
        return dayOfWeek >= 1 && dayOfWeek <= 7 && (weekdays >> (dayOfWeek - 1)) & 1;
    }

    // Whether the rule can fall on any day: a count of at least 1 where the frequency has one,
    // a month index up to 11, an ordinal up to Last, a weekday up to Saturday, a day of the month
    // of at least 1, and at least one weekday for a weekly rule. The item editor writes only such
    // rules; any other word expands to no day.
    constexpr bool CanExpand() const {
        switch (frequency) {
        case Daily:
            return count >= 1;
        case Weekly:
            return count >= 1 && weekdays != 0;
        default:
            if (frequency == Monthly && count < 1)
                return false;
            if (frequency == Yearly && month > 11)
                return false;
            return onWeekday ? ordinal <= OrdinalLast && weekday <= 6 : day >= 1;
        }
    }
};

// The day of the `ordinal`-th weekday `weekday` (0 Sunday .. 6 Saturday) of a month, 1..31;
// Last (4) is the fifth such day when the month has five, else the fourth. Answers 0 for an
// ordinal above Last, a weekday above 6 or a month outside 1..12.
int OrdinalWeekdayOfMonth(int year, int month, unsigned ordinal, unsigned weekday);

// The occurrence days of rule word `layout` within the range from `start` to `end` (date
// values), in increasing order: each a date value on a day not after the end's day. Daily and
// weekly days are `start` advanced by whole days of seconds (so across a change of daylight
// saving they lie an hour off 12:00, always on the right day); monthly and yearly days are
// 12:00 of their day, the first one in the start's month or year even when it lies before the
// start. Pure: no clock, no list. Answers no day for a rule that cannot expand (CanExpand), for
// a start or end that is not a positive stamp, and never a day that stored dates cannot hold,
// so every range ends.
std::vector<CTimeStamp> OccurrenceDays(uint16_t layout, CTimeStamp start, CTimeStamp end);

// The occurrence days of a template with its own rule word and range, as they stand.
std::vector<CTimeStamp> OccurrenceDays(const CToDoItem& templ);

// The range that an expansion on `today` uses: a start before today becomes today, an end
// before today becomes today plus 365 days (the last stamp stored dates hold when that is
// beyond them).
void AdjustRecurrenceRange(CTimeStamp today, CTimeStamp& start, CTimeStamp& end);
