/*
 * Checks the block of bytes that carries one item through the clipboard or a drag, and the plain
 * text that goes with it. EncodeItemPayload writes the item together with the identity of its
 * list; DecodeItemPayload reads it back, and PasteItemPayload adds the result to a list. That
 * identity decides which rules apply: within the same list the item may move to another day, while
 * in another list it keeps its own. Expected creation times rely on the fixture's clock, which
 * stands still at 2026-12-18 10:00.
 */
#include "document/archive.h"
#include "document/itempayload.h"
#include "document/listview.h"
#include "document/tododoc.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Due dates in these tests lie at noon, with the hour of the day held separately in m_DueTime.
// Pasted items are compared with these values exactly.
CTimeStamp Noon(int y, int m, int d) {
    return CTimeStamp(y, m, d, 12, 0, 0);
}

QByteArray Le32(uint32_t v) {
    QByteArray out;
    // Lowest byte first, as in the payload header: 30003 is 0x7533 and becomes 33 75 00 00.
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// The bytes an item has when it is stored. Comparing them for two items compares every stored
// field at once, without naming the fields here.
QByteArray Stored(const CToDoItem& item) {
    CArchiveWriter ar;
    item.Serialize(ar);
    return ar.Data();
}

std::unique_ptr<CToDoItem> Item(uint16_t type, CTimeStamp day, int hour, uint16_t priority,
                                const char* text) {
    auto item = std::make_unique<CToDoItem>();
    item->m_wType = type;
    item->m_DueDate = day;
    item->m_DueTime = CTimeInterval(0, hour, 0, 0);
    // The duration is fixed at one hour; the plain text test relies on it for its range 14:00 -
    // 15:00.
    item->m_Duration = CTimeInterval(0, 1, 0, 0);
    item->m_wPriority = priority;
    item->m_szDescription = QString::fromUtf8(text);
    return item;
}

// Counts refills of the tree and save requests. Zero for both shows that a refused paste left the
// view alone, and one for each shows that a paste does not repeat the work.
class RecordingView : public CListView {
public:
    int FillTree(CToDoDoc&, CTimeStamp, CTimeStamp, CTimeStamp, CToDoItem*) override {
        return ++fills;
    }
    bool SetTreeFont(const CListFont*) override { return true; }
    void PostSave() override { ++saves; }
    void PostExpandAll() override {}
    int fills = 0, saves = 0;
};

// The items of `doc` that are not in `before` (placeholders left out).
std::vector<CToDoItem*> NewItems(const CToDoDoc& doc, const std::set<const CToDoItem*>& before) {
    // Items are told apart by address, not by content, so a pasted copy equal to its original
    // still counts as new. The pointers belong to the document.
    std::vector<CToDoItem*> out;
    for (int i = 0; i < doc.GetCount(); ++i)
        if (!doc.GetItem(i)->IsPseudo() && !before.count(doc.GetItem(i)))
            out.push_back(doc.GetItem(i));
    return out;
}

// Placeholders are included here, although NewItems leaves them out of its result anyway. The
// pointers are only compared later, so the snapshot does not keep items alive.
std::set<const CToDoItem*> Snapshot(const CToDoDoc& doc) {
    std::set<const CToDoItem*> out;
    for (int i = 0; i < doc.GetCount(); ++i)
        out.insert(doc.GetItem(i));
    return out;
}

class ItemPayloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestEnv::SetLocalNow(2026, 12, 18, 10, 0);
        TestEnv::UI().messages.clear();
    }
};

TEST_F(ItemPayloadTest, PayloadIsVersionListIdentityAndTheStoredItem) {
    CToDoDoc doc;
    auto item = Item(ITEM_APPOINTMENT, Noon(2026, 12, 21), 14, 3, "Dentist");
    item->m_szDetails = QStringLiteral("bring the card");
    item->m_Keywords = QStringList{QStringLiteral("health"), QStringLiteral("town")};
    item->m_fRemind = 1;
    item->m_RemindDate = Noon(2026, 12, 21);
    item->m_RemindTime = CTimeInterval(0, 13, 45, 0);
    const QByteArray payload = EncodeItemPayload(*item, doc);
    // Version 30003 with its lowest byte first, then the list identity at offset 4 and the stored
    // item from offset 8 to the end.
    EXPECT_EQ(payload.left(4), QByteArray("\x33\x75\x00\x00", 4));
    EXPECT_EQ(payload.mid(4, 4), Le32(doc.GetListId()));
    EXPECT_EQ(payload.mid(8), Stored(*item));

    CDecodedPayload decoded;
    ASSERT_EQ(DecodeItemPayload(payload, decoded), PayloadResult::ok);
    EXPECT_EQ(decoded.docVersion, 30003u);
    EXPECT_EQ(decoded.sourceId, doc.GetListId());
    ASSERT_TRUE(decoded.item);
    EXPECT_EQ(Stored(*decoded.item), Stored(*item)) << "every stored field comes back";
}

TEST_F(ItemPayloadTest, ListsOpenTogetherHaveDifferentIdentities) {
    // The lists are kept until the end, so that all 50 exist at the same time and an identity
    // cannot be free again.
    std::vector<std::unique_ptr<CToDoDoc>> lists;
    std::set<uint32_t> ids;
    for (int i = 0; i < 50; ++i) {
        lists.push_back(std::make_unique<CToDoDoc>());
        ids.insert(lists.back()->GetListId());
    }
    EXPECT_EQ(ids.size(), lists.size());
}

TEST_F(ItemPayloadTest, ReadingKeepsOnlyTheUndatedAndDoneBits) {
    CToDoDoc doc;
    auto item = Item(ITEM_TODO, Noon(2026, 12, 18), 0, 0, "bits");
    // Undated and done belong to the item itself and survive. The other three bits are set here to
    // prove that reading drops them.
    item->m_Status =
        STATUS_UPCOMING | STATUS_OVERDUE | STATUS_UNDATED | STATUS_DONE | STATUS_DELETED;
    CDecodedPayload decoded;
    ASSERT_EQ(DecodeItemPayload(EncodeItemPayload(*item, doc), decoded), PayloadResult::ok);
    EXPECT_EQ(decoded.item->m_Status, STATUS_UNDATED | STATUS_DONE);
}

TEST_F(ItemPayloadTest, DataInAnOlderLayoutIsReadInThatLayout) {
    // Version 20007: the due date carries the time; a retired field; the old reminder lead.
    CArchiveWriter ar;
    ar.WriteU32(20007);
    // An identity made up for this test, so the paste follows the rules for an item from another
    // list.
    ar.WriteU32(0x12345678);
    ar.WriteU16(ITEM_APPOINTMENT);
    ar.WriteTime(CTimeStamp(2026, 12, 20, 14, 30, 0)); // due date and time
    ar.WriteTime(CTimeStamp(0));                       // done date
    ar.WriteI32(0);                                    // retired
    ar.WriteTime(CTimeInterval(0, 2, 0, 0));           // duration
    ar.WriteI32(0);                                    // reminder lead: none
    ar.WriteI32(0);
    ar.WriteI16(0); // not recurring
    ar.WriteI16(0); // status
    ar.WriteU16(2); // priority
    ar.WriteString(QStringLiteral("old layout"));
    ar.WriteString(QStringLiteral("notes"));

    CToDoDoc doc;
    // Gives the list an item on the 25th, so that a paste which wrongly moved the item to another
    // day would differ from the 20th expected below.
    doc.AddItem(Item(ITEM_TODO, Noon(2026, 12, 25), 0, 0, "current"), true);
    ASSERT_EQ(PasteItemPayload(doc, ar.Data()), PayloadResult::ok);
    ASSERT_EQ(doc.GetCount(), 3); // with today's placeholder
    const CToDoItem* pasted = nullptr;
    for (int i = 0; i < doc.GetCount(); ++i)
        if (doc.GetItem(i)->m_szDescription == QStringLiteral("old layout"))
            pasted = doc.GetItem(i);
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(SameDay(pasted->GetNoonDate(), Noon(2026, 12, 20)))
        << "from another list: its own day";
    // The single old value of 14:30 on the 20th is split on reading into the day and a time of 14
    // hours 30 minutes.
    EXPECT_EQ(pasted->m_DueTime, CTimeInterval(0, 14, 30, 0));
    EXPECT_EQ(pasted->m_Duration, CTimeInterval(0, 2, 0, 0));
    EXPECT_EQ(pasted->m_wPriority, 2);
    EXPECT_EQ(pasted->m_szDetails, QStringLiteral("notes"));
}

TEST_F(ItemPayloadTest, VersionsOutsideTheRangeAreRefusedWithTheMessageAndPasteNothing) {
    CToDoDoc source;
    const QByteArray item = Stored(*Item(ITEM_TODO, Noon(2026, 12, 18), 0, 0, "x"));
    // The accepted range runs from 20007 to 30003. The values 20006 and 30004 lie just outside it,
    // and 0 and 0xFFFFFFFF are the ends of the 32-bit field.
    for (uint32_t version : {0u, 20006u, 30004u, 65535u, 0xFFFFFFFFu}) {
        TestEnv::UI().messages.clear();
        CToDoDoc doc;
        RecordingView view;
        doc.AttachView(&view);
        EXPECT_EQ(PasteItemPayload(doc, Le32(version) + Le32(source.GetListId()) + item),
                  PayloadResult::incompatibleVersion)
            << version;
        // Not even a placeholder for today may appear: the version is refused before the list is
        // touched.
        EXPECT_EQ(doc.GetCount(), 0) << version;
        EXPECT_FALSE(doc.IsModified()) << version;
        EXPECT_EQ(view.fills + view.saves, 0) << version;
        ASSERT_EQ(TestEnv::UI().messages.size(), 1u) << version;
        EXPECT_EQ(TestEnv::UI().messages[0].text,
                  QStringLiteral("Item was created with incompatible build "))
            << version;
        EXPECT_EQ(TestEnv::UI().messages[0].style, unsigned(MB_ICONEXCLAMATION)) << version;
    }
    for (uint32_t version : {20007u, 30003u}) {
        CDecodedPayload decoded;
        // Only the version check matters here. The item bytes are in the current layout, which
        // does not fit version 20007, so the test leaves open whether decoding them succeeds.
        EXPECT_NE(DecodeItemPayload(Le32(version) + Le32(1) + item, decoded),
                  PayloadResult::incompatibleVersion)
            << version;
    }
}

TEST_F(ItemPayloadTest, DataThatEndsEarlyPastesNothingAndTrailingBytesAreIgnored) {
    CToDoDoc source;
    auto item = Item(ITEM_REMINDER, Noon(2026, 12, 19), 0, 1, "Renew the pass");
    item->m_szDetails = QStringLiteral("at the town hall");
    item->m_Keywords = QStringList{QStringLiteral("papers")};
    const QByteArray payload = EncodeItemPayload(*item, source);
    // Cuts the payload at every possible length, from nothing at all through the 8 header bytes to
    // one byte short of the end. No part of an item may reach the list, whichever field the cut
    // falls in.
    for (qsizetype n = 0; n < payload.size(); ++n) {
        CToDoDoc doc;
        RecordingView view;
        doc.AttachView(&view);
        ASSERT_EQ(PasteItemPayload(doc, payload.left(n)), PayloadResult::damaged) << n << " bytes";
        EXPECT_EQ(doc.GetCount(), 0) << n;
        EXPECT_FALSE(doc.IsModified()) << n;
        EXPECT_EQ(view.fills + view.saves, 0) << n;
    }
    // Unlike an unsuitable version, damaged data is refused without a message. The list was
    // emptied in SetUp, so this covers all the cuts above.
    EXPECT_TRUE(TestEnv::UI().messages.empty());

    CToDoDoc doc;
    EXPECT_EQ(PasteItemPayload(doc, payload + QByteArray(4096, '\0')), PayloadResult::ok)
        << "a clipboard block is larger than its data";
}

TEST_F(ItemPayloadTest, AnItemOfNoRealKindPastesNothing) {
    CToDoDoc source;
    // Encoding does not check the kind, so these payloads are whole and well formed, and the
    // refusal comes from the pasting side. A placeholder is refused as well, since it is not an
    // item of the user's.
    for (uint16_t kind : {uint16_t(ITEM_PSEUDO), uint16_t(4), uint16_t(0xFFFF)}) {
        CToDoDoc doc;
        EXPECT_EQ(PasteItemPayload(
                      doc, EncodeItemPayload(*Item(kind, Noon(2026, 12, 18), 0, 0, "odd"), source)),
                  PayloadResult::damaged)
            << kind;
        EXPECT_EQ(doc.GetCount(), 0) << kind;
        EXPECT_FALSE(doc.IsModified()) << kind;
    }
}

TEST_F(ItemPayloadTest, PasteRulesWithinTheSameListAndIntoAnother) {
    const CTimeStamp d1 = Noon(2026, 12, 21), d2 = Noon(2026, 12, 23), d3 = Noon(2026, 12, 28);
    enum Current { copiedItem, otherDayItem, placeholderSameDay, none };
    // Within the same list the copy goes to the day of the current item, or to the current day
    // when there is no item; with neither it keeps its own day. It takes a priority from the list
    // only when the copied item itself is current: 3 instead of the 1 in the payload. The other
    // day's 2 and the placeholder's 4 are not taken. In another list neither the current item nor
    // the current day has any influence.
    const struct {
        const char* name;
        bool sameList;
        Current current;
        CTimeStamp currentDay; // with no current item
        bool copiedRecurring; // the copy is an occurrence: a paste that moves it must not expand it
        CTimeStamp due;
        uint16_t priority;
    } cases[] = {
        // The copied Appointment had priority 1 when it was copied, 3 now.
        {"same list, copied item current", true, copiedItem, CTimeStamp(), false, d1, 3},
        {"same list, item of another day current", true, otherDayItem, CTimeStamp(), true, d2, 1},
        {"same list, placeholder of the same day current", true, placeholderSameDay, CTimeStamp(),
         true, d1, 1},
        {"same list, no current item", true, none, d3, true, d3, 1},
        {"same list, no current item and no current day", true, none, CTimeStamp(0), false, d1, 1},
        {"other list, item of another day current", false, otherDayItem, CTimeStamp(), false, d1,
         1},
        {"other list, no current item", false, none, d3, false, d1, 1},
    };
    for (const auto& c : cases) {
        CToDoDoc doc, other;
        CToDoDoc& target = c.sameList ? doc : other;
        RecordingView view;
        target.AttachView(&view);
        CToDoItem* copied =
            target.GetItem(target.AddItem(Item(ITEM_APPOINTMENT, d1, 9, 1, "copied"), false));
        CToDoItem* otherDay =
            target.GetItem(target.AddItem(Item(ITEM_TODO, d2, 0, 2, "other day"), false));
        CToDoItem* placeholder =
            target.GetItem(target.AddItem(Item(ITEM_PSEUDO, d1, 0, 4, ""), false));
        // A twin of the item in the list, with the same kind, day, hour, priority and text. The
        // payload is made from it, so making the payload recurring leaves the item in the list as
        // it is.
        auto source = Item(ITEM_APPOINTMENT, d1, 9, 1, "copied");
        if (c.copiedRecurring) {
            source->m_fRecurring = 1;
            source->m_RecurringLayout = 1u << 5; // every day
            source->m_StartRecurringDate = d1;
            source->m_EndRecurringDate = d3;
        }
        const QByteArray payload = EncodeItemPayload(*source, doc);
        // Changed only after the payload was made, so the payload still says 1 and the two sources
        // of a priority can be told apart.
        copied->m_wPriority = 3;
        switch (c.current) {
        case copiedItem:
            target.SetCurrentItem(copied);
            break;
        case otherDayItem:
            target.SetCurrentItem(otherDay);
            break;
        case placeholderSameDay:
            target.SetCurrentItem(placeholder);
            break;
        case none:
            target.SetCurrentItem(nullptr);
            target.SetCurrentDay(c.currentDay);
            break;
        }
        // Taken after the three items are in and the current one is chosen, so only what the paste
        // adds counts as new.
        const auto before = Snapshot(target);

        ASSERT_EQ(PasteItemPayload(target, payload), PayloadResult::ok) << c.name;
        const auto added = NewItems(target, before);
        ASSERT_EQ(added.size(), 1u) << c.name;
        const CToDoItem& pasted = *added[0];
        EXPECT_EQ(pasted.m_DueDate, c.due) << c.name;
        EXPECT_EQ(pasted.m_DueTime, CTimeInterval(0, 9, 0, 0)) << c.name;
        EXPECT_EQ(pasted.m_wPriority, c.priority) << c.name;
        // The recurrence is gone even in the row where the copy stays on its own day, next to the
        // placeholder. Kept, it would be expanded into several items and the count of one above
        // would fail.
        EXPECT_EQ(pasted.m_fRecurring, 0) << c.name;
        EXPECT_EQ(pasted.m_CreationDateTime, CTimeStamp::Now()) << c.name;
        EXPECT_EQ(pasted.m_wChainID, 0) << c.name;
        EXPECT_EQ(pasted.m_pDoc, &target) << c.name;
        EXPECT_TRUE(target.IsModified()) << c.name;
        // The view was attached before the items were added, so this total also covers the
        // preparation: one refill altogether, and one save request.
        EXPECT_EQ(view.fills, 1) << c.name;
        EXPECT_EQ(view.saves, 1) << c.name;
    }
}

TEST_F(ItemPayloadTest, DropRulesWithinTheSameListAndIntoAnother) {
    const CTimeStamp d1 = Noon(2026, 12, 21), d2 = Noon(2026, 12, 23);
    // A drop within the same list moves the item only if the target is a different calendar day,
    // and only then does it lose its recurrence. 23:00 on the 21st is still the same day, and time
    // 0 stands for no day at all. In another list the drop day is ignored. The expected day is
    // checked only for the rows that do not recur.
    const struct {
        const char* name;
        bool sameList;
        // Given at midnight or late in the evening in the same-list rows, while the due date must
        // still come out at noon: only the day is taken from it.
        CTimeStamp dropDay;
        CTimeStamp due;
        int16_t recurring;
    } cases[] = {
        {"same list, onto another day", true, CTimeStamp(2026, 12, 23, 0, 0, 0), d2, 0},
        {"same list, onto the same day", true, CTimeStamp(2026, 12, 21, 23, 0, 0), d1, 1},
        {"same list, onto no node", true, CTimeStamp(0), d1, 1},
        {"other list, onto another day", false, d2, d1, 1},
    };
    for (const auto& c : cases) {
        CToDoDoc doc, other;
        CToDoDoc& target = c.sameList ? doc : other;
        target.AddItem(Item(ITEM_TODO, d2, 0, 4, "current"), true);
        auto source = Item(ITEM_APPOINTMENT, d1, 9, 1, "dragged");
        source->m_fRecurring = 1;
        source->m_RecurringLayout = 0x20;
        // A number from the chain in the source list. It must not survive: a single item gets 0
        // and expanded ones count from 1.
        source->m_wChainID = 7;
        const QByteArray payload = EncodeItemPayload(*source, doc);
        const auto before = Snapshot(target);
        ASSERT_EQ(PasteItemPayload(target, payload, c.dropDay), PayloadResult::ok) << c.name;
        const auto added = NewItems(target, before);
        // The number of occurrences is left open here. What counts is that there are some, that
        // they have a new creation time, and that their numbers start at 1.
        if (c.recurring) {
            // Still recurring: expanded as a template, and the template itself is not kept.
            ASSERT_FALSE(added.empty()) << c.name;
            uint16_t lowest = 0xFFFF;
            for (const CToDoItem* item : added) {
                EXPECT_EQ(item->m_CreationDateTime, CTimeStamp::Now()) << c.name;
                lowest = std::min(lowest, item->m_wChainID);
            }
            EXPECT_EQ(lowest, 1) << c.name << ": numbered afresh, no template with 0";
            continue;
        }
        ASSERT_EQ(added.size(), 1u) << c.name;
        EXPECT_EQ(added[0]->m_DueDate, c.due) << c.name;
        EXPECT_EQ(added[0]->m_DueTime, CTimeInterval(0, 9, 0, 0)) << c.name;
        EXPECT_EQ(added[0]->m_wPriority, 1) << "a drop takes no priority";
        EXPECT_EQ(added[0]->m_wChainID, 0) << c.name;
    }
}

TEST_F(ItemPayloadTest, TwoPastesOfOnePayloadNeverFormAChain) {
    CToDoDoc doc, other;
    auto source = Item(ITEM_TODO, Noon(2026, 12, 21), 0, 1, "twice");
    source->m_CreationDateTime = CTimeStamp::Now(); // even the original's own key is taken
    // Encoded before the item is handed over to the list below, which leaves source empty.
    const QByteArray payload = EncodeItemPayload(*source, doc);
    other.AddItem(std::move(source), false);
    // The clock stands still: all pastes happen within one second.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(PasteItemPayload(other, payload), PayloadResult::ok);
    // The creation time is the key that ties the items of a chain together, so two separate pastes
    // with equal times would be taken for one chain.
    std::set<int32_t> keys;
    int items = 0;
    for (int i = 0; i < other.GetCount(); ++i) {
        if (other.GetItem(i)->IsPseudo())
            continue;
        ++items;
        keys.insert(other.GetItem(i)->m_CreationDateTime.GetTime());
    }
    EXPECT_EQ(items, 4);
    EXPECT_EQ(keys.size(), 4u) << "every item a chain of its own";
    EXPECT_EQ(*keys.begin(), CTimeStamp::Now().GetTime());
    // The original holds the time T, and the three pastes must step past the ones already taken: T
    // + 1, T + 2 and T + 3. Four different whole seconds from T to T + 3 leave no gap.
    EXPECT_EQ(*keys.rbegin(), CTimeStamp::Now().GetTime() + 3) << "moved on by whole seconds only";
}

TEST_F(ItemPayloadTest, ARecurringItemPastedIntoAnotherListIsExpandedWithoutItsTemplate) {
    CToDoDoc source, target;
    auto item = Item(ITEM_REMINDER, Noon(2026, 12, 10), 0, 0, "daily");
    item->m_fRecurring = 1;
    item->m_RecurringLayout = 1u << 5; // every day
    item->m_StartRecurringDate = Noon(2026, 12, 10);
    item->m_EndRecurringDate = Noon(2026, 12, 20);
    // Belongs to the source list; the occurrences below must be numbered 1 to 3, not from 9 on.
    item->m_wChainID = 9;
    ASSERT_EQ(PasteItemPayload(target, EncodeItemPayload(*item, source)), PayloadResult::ok);
    std::vector<const CToDoItem*> items;
    for (int i = 0; i < target.GetCount(); ++i)
        if (!target.GetItem(i)->IsPseudo())
            items.push_back(target.GetItem(i));
    // From the later of its start and today (the 18th) to the 20th.
    ASSERT_EQ(items.size(), 3u);
    // Today is the 18th, so the days from the 10th to the 17th are not filled in. The 18th, 19th
    // and 20th get the numbers 1, 2 and 3. All three share one creation time, which makes them one
    // chain, unlike the separate pastes in the test before.
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(SameDay(items[i]->GetNoonDate(), Noon(2026, 12, 18 + int(i)))) << i;
        EXPECT_EQ(items[i]->m_CreationDateTime, CTimeStamp::Now()) << i;
        EXPECT_EQ(items[i]->m_wChainID, i + 1) << "numbered from the paste's chain number 0";
    }
    EXPECT_TRUE(target.IsModified());
}

TEST_F(ItemPayloadTest, PlainTextIsTheTextFormAndOneZeroByte) {
    auto item = Item(ITEM_APPOINTMENT, Noon(2026, 12, 21), 14, 3, "Caf\xC3\xA9 meeting");
    item->m_szDetails = QStringLiteral("room 4");
    QByteArray expected("Appointment:  Caf\xC3\xA9 meeting\r\n"
                        "Monday, December 21, 2026    14:00 - 15:00\r\n"
                        "Priority: High\r\n"
                        "room 4\r\n");
    // Appended by hand, because a QByteArray made from a literal ends before the literal's own
    // zero byte.
    expected.append('\0');
    // The text is UTF-8 with CR LF line ends. Converting to std::string keeps the final zero byte,
    // so a missing or doubled one makes the comparison fail.
    EXPECT_EQ(ItemPlainText(*item).toStdString(), expected.toStdString());
    // A placeholder gives no bytes at all, not even the closing zero.
    EXPECT_TRUE(ItemPlainText(*Item(ITEM_PSEUDO, Noon(2026, 12, 21), 0, 0, "")).isEmpty());
}

} // namespace
